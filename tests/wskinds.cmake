# The common controls, grids and views with windows of the Qt widget set, where it is built.
if(TARGET zorws_qt)
  zor_test(test_ws_kinds WINDOWS SOURCES WidgetSetKinds_test.cpp LIBS zor_vcldb zor_lists zor_filer zor_controls zor_os zor_core
           TIMEOUT 120)
endif()

# The component list editor window of zoride used through a private X server (skipped
# without xdotool).
if(NOT WIN32 AND TARGET zoride AND TARGET zorws_qt)
  add_test(NAME Windows.ZorideShowAddsWithThePopupMenu
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/zoride_show_e2e.sh $<TARGET_FILE:zoride>
                   ${CMAKE_CURRENT_SOURCE_DIR}/windows/keeper.dfm)
  set_tests_properties(Windows.ZorideShowAddsWithThePopupMenu PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
