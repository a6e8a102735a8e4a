# Form files: the text form format's lexer, parser, reader and writer.
zor_object_library(zor_filer
  ${CMAKE_CURRENT_LIST_DIR}/FormLexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormApply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormWriter.cpp)
