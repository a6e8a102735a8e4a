# The Windows build's real windows: a person's session under Wine through the X server that
# scripts/test-windows.sh runs (or one of the test's own), driven with xdotool.
if(WIN32 AND CMAKE_CROSSCOMPILING AND TARGET zorform AND TARGET zorreg)
  add_test(NAME Windows.Win32ShowSaveRestoreAndRescue
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/win32_e2e.sh $<TARGET_FILE:zorform> $<TARGET_FILE:zorreg>
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/notes.dfm)
  set_tests_properties(Windows.Win32ShowSaveRestoreAndRescue PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
endif()
if(WIN32)
  zor_test(test_win32 SOURCES Win32WidgetSet_test.cpp LIBS zor_lists zor_controls zor_filer zor_core zor_os TIMEOUT 120)
  zor_test(test_win32_menus SOURCES Win32Menus_test.cpp LIBS zor_lists zor_controls zor_filer zor_core zor_os TIMEOUT 120)
endif()
if(WIN32)
  zor_test(test_win32_grids SOURCES Win32Grids_test.cpp LIBS zor_vcldb zor_lists zor_controls zor_filer zor_core zor_os
           TIMEOUT 120)
  zor_test(test_win32_comctrls SOURCES Win32ComCtrls_test.cpp LIBS zor_lists zor_controls zor_filer zor_core zor_os
           TIMEOUT 120)
endif()
