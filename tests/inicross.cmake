# TIniFile held against what the Windows profile calls answered for the same cases; on Windows
# also the tool that records those answers.
set(zor_ini_cases ${CMAKE_CURRENT_SOURCE_DIR}/data/ini-profile-cases.txt)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # NOTE: under Wine the host's root folder is drive Z:.
  set(zor_ini_cases "Z:${zor_ini_cases}")
endif()

if(TARGET zor_stores)
  zor_test(test_ini_cross SOURCES IniProfileCrossCheck_test.cpp
           LIBS zor_stores zor_os zor_core SQLite::SQLite3 ${CMAKE_DL_LIBS})
  target_compile_definitions(test_ini_cross PRIVATE ZOR_INI_CASES="${zor_ini_cases}")
endif()

if(WIN32)
  add_executable(ini_profile_oracle tools/ini_profile_oracle.cpp)
  target_link_libraries(ini_profile_oracle PRIVATE zor_settings)
  target_include_directories(ini_profile_oracle PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  # Records the system's answers into the case file of the source tree.
  add_custom_target(ini_profile_cases
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ini_profile_oracle> ${zor_ini_cases}
    DEPENDS ini_profile_oracle
    COMMENT "Recording the profile calls' answers in ${zor_ini_cases}"
    VERBATIM)
endif()
