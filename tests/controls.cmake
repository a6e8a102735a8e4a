# The controls: forms, standard, extended and common controls, menus.
zor_test(test_controls SOURCES Controls_test.cpp LIBS zor_controls zor_core zor_os)
