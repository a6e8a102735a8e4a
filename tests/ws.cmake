# The widget sets: choosing one, controls with and without windows.
zor_test(test_ws SOURCES WidgetSet_test.cpp LIBS zor_controls zor_core zor_os)
