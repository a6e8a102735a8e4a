# The common controls, grids and views with windows of the Qt widget set, where it is built.
if(TARGET zorws_qt)
  zor_test(test_ws_kinds SOURCES WidgetSetKinds_test.cpp LIBS zor_vcldb zor_lists zor_filer zor_controls zor_os zor_core)
endif()
