# The registry store and the zorreg tool.
zor_test(test_registry SOURCES Registry_test.cpp LIBS zor_stores zor_core zor_os SQLite::SQLite3)
if(TARGET zorreg)
  zor_test(test_zorreg SOURCES zorreg_test.cpp)
  target_compile_definitions(test_zorreg PRIVATE ZORREG_PATH="$<TARGET_FILE:zorreg>")
  add_dependencies(test_zorreg zorreg)
endif()
