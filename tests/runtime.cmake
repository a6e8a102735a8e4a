# Tests of the runtime package (unit ZorRegCo); they link the shared libraries.
zor_test(test_zorregco_list SOURCES ZorRegCoList_test.cpp LIBS ZorRegComp zor_vcl)
zor_test(test_zorregco SOURCES ZorRegCo_test.cpp ZorRegCoFixture.cpp LIBS ZorRegComp zor_vcl)

# The crash test: a child process saves a large form again and again and is killed at random
# moments; the store must then hold all of one Save. ZOR_CRASH_TRIALS raises the trial count
# (scripts/crash-test.sh runs a long series).
add_executable(zorregco_crash_saver ZorRegCoCrashSaver.cpp ZorRegCoFixture.cpp)
target_link_libraries(zorregco_crash_saver PRIVATE ZorRegComp zor_vcl zor_testenv zor_settings)
target_include_directories(zorregco_crash_saver PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
zor_test(test_zorregco_crash SOURCES ZorRegCoCrash_test.cpp ZorRegCoFixture.cpp LIBS ZorRegComp zor_vcl)
target_compile_definitions(test_zorregco_crash PRIVATE
  ZOR_CRASH_SAVER="$<TARGET_FILE:zorregco_crash_saver>")
add_dependencies(test_zorregco_crash zorregco_crash_saver)

# The list readers under libFuzzer (clang only), for a bounded time.
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
  add_executable(fuzz_list_readers_bin ZorRegCoList_fuzz.cpp ${PROJECT_SOURCE_DIR}/runtime/ZorRegCoList.cpp)
  target_link_libraries(fuzz_list_readers_bin PRIVATE zor_vcl zor_settings)
  target_include_directories(fuzz_list_readers_bin PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_list_readers_bin PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_list_readers_bin PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz_list_readers COMMAND fuzz_list_readers_bin -max_total_time=20 -rss_limit_mb=1024)
endif()
