zor_test(test_zoros SOURCES ZorOS_test.cpp LIBS zor_os zor_core)
zor_test(test_inifiles SOURCES IniFiles_test.cpp LIBS zor_stores zor_os zor_core)
