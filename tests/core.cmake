zor_test(test_classes SOURCES Classes_test.cpp LIBS zor_core)
