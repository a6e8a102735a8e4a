# GoogleTest on Windows: the targets that cmake/ZorWindows.cmake builds from source.
if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
  set(GTest_FOUND TRUE)
  set(GTEST_FOUND TRUE)
elseif(GTest_FIND_REQUIRED)
  message(FATAL_ERROR "GoogleTest targets missing: configure with ZOR_BUILD_TESTS=ON")
endif()
