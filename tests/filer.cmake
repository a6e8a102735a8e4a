# Form files: reading and writing the text form format.
zor_test(test_form_files SOURCES FormFiles_test.cpp LIBS zor_core zor_filer)

# The parser under libFuzzer, for a bounded time, when the compiler can build one. The filer's
# sources are compiled into the target itself so that the fuzzer sees their coverage.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  get_target_property(zor_filer_sources zor_filer SOURCES)
  add_executable(fuzz_form_parser_bin FormFiles_fuzz.cpp ${zor_filer_sources})
  target_include_directories(fuzz_form_parser_bin PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_form_parser_bin PRIVATE zor_core zor_settings)
  target_compile_options(fuzz_form_parser_bin PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_form_parser_bin PRIVATE -fsanitize=fuzzer,address,undefined)
  set(fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_form_parser)
  file(MAKE_DIRECTORY ${fuzz_dir}/corpus)
  file(WRITE ${fuzz_dir}/corpus/seed.dfm
       "object Form1: TForm1\n  Caption = 'a''b'#13 +\n    'c'\n  Style = [a, b]\n  Lines.Strings = (\n"
       "    'x'\n    12)\n  Items = <\n    item\n      V = -1.5e3\n    end>\n  Data = {0A1B}\n"
       "  object B: TB\n  end\nend\n")
  file(WRITE ${fuzz_dir}/form.dict
       "\"object\"\n\"inherited\"\n\"inline\"\n\"end\"\n\"item\"\n\"'\"\n\"#\"\n\"#$\"\n\"$\"\n\"{\"\n\"}\"\n"
       "\"<\"\n\">\"\n\"(\"\n\")\"\n\"[\"\n\"]\"\n\"=\"\n\":\"\n\"+\"\n\",\"\n\".\"\n\"e-\"\n")
  add_test(NAME fuzz_form_parser
           COMMAND fuzz_form_parser_bin -max_total_time=20 -timeout=10 -rss_limit_mb=2048
                   -dict=${fuzz_dir}/form.dict ${fuzz_dir}/corpus)
  set_tests_properties(fuzz_form_parser PROPERTIES TIMEOUT 120)
endif()

# The zorform tool, run as a process.
if(TARGET zorform)
  zor_test(test_zorform SOURCES zorform_test.cpp)
  target_compile_definitions(test_zorform PRIVATE ZORFORM_PATH="$<TARGET_FILE:zorform>")
  add_dependencies(test_zorform zorform)
endif()
