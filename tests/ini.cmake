# NOTE: the operating-system layer's cases are those of its POSIX side (environment, modes,
# fork, /proc); the Windows side has none yet.
if(NOT WIN32)
  zor_test(test_zoros SOURCES ZorOS_test.cpp LIBS zor_os zor_core)
endif()
zor_test(test_inifiles SOURCES IniFiles_test.cpp LIBS zor_stores zor_os zor_core)
