# The list-valued controls: grids, list and tree views, the check list box, the database grid.
set(zor_lists_base zor_filer zor_controls zor_os zor_core)
zor_test(test_grids SOURCES Grids_test.cpp LIBS zor_lists ${zor_lists_base})
zor_test(test_comctrls_views SOURCES ComCtrlsViews_test.cpp LIBS zor_lists ${zor_lists_base})
zor_test(test_checklst SOURCES CheckLst_test.cpp LIBS zor_vclx zor_lists ${zor_lists_base})
zor_test(test_dbgrids SOURCES DBGrids_test.cpp LIBS zor_vcldb zor_lists ${zor_lists_base})

# The readers of column data and item data under libFuzzer, for a bounded time. The units
# are compiled into the target itself so that the fuzzer sees their branches.
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
  set(zor_lists_dir ${PROJECT_SOURCE_DIR}/platform/vcl)
  add_executable(fuzz_lists fuzz/Lists_fuzz.cpp
    ${zor_lists_dir}/Grids.cpp ${zor_lists_dir}/ComCtrlsViews.cpp
    ${zor_lists_dir}/DB.cpp ${zor_lists_dir}/DBGrids.cpp)
  target_link_libraries(fuzz_lists PRIVATE zor_controls zor_os zor_core zor_settings)
  target_include_directories(fuzz_lists PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_lists PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_lists PRIVATE -fsanitize=fuzzer,address,undefined)
  add_test(NAME fuzz_dbgrid_columns COMMAND fuzz_lists -max_total_time=20 -rss_limit_mb=2048)
endif()
