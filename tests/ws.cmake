# The widget sets: choosing one, controls with and without windows.
zor_test(test_ws WINDOWS SOURCES WidgetSet_test.cpp LIBS zor_vclx zor_lists ${zor_lists_base} TIMEOUT 120)

# A person's session through a private X server, driven with xdotool (skipped without it).
if(NOT WIN32 AND TARGET zorform AND TARGET zorreg)
  add_test(NAME Windows.ShowSaveRestoreAndRescue
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/show_e2e.sh $<TARGET_FILE:zorform> $<TARGET_FILE:zorreg>
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/notes.dfm
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/maximized.dfm)
  set_tests_properties(Windows.ShowSaveRestoreAndRescue PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
if(NOT WIN32 AND TARGET zorform AND TARGET zorws_qt)
  add_test(NAME Windows.ZorformWithoutDisplay
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/tool_e2e.sh $<TARGET_FILE:zorform>
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/notes.dfm)
  set_tests_properties(Windows.ZorformWithoutDisplay PROPERTIES TIMEOUT 60)
endif()
