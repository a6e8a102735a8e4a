zor_test(test_sysutils SOURCES SysUtils_test.cpp LIBS zor_core)
