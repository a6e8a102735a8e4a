# The design-time interface and the headless IDE host, with the units they stand on that no
# other area holds: message boxes, embedded resources and package records.
zor_object_library(zor_ide
  ${CMAKE_CURRENT_LIST_DIR}/../vcl/Dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vcl/Resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vcl/Packages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DsgnIntf.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/IdeHost.cpp)
  target_sources(zor_ide PRIVATE ${CMAKE_CURRENT_LIST_DIR}/IdeHost.cpp)
endif()
target_link_libraries(zor_ide PUBLIC ${CMAKE_DL_LIBS})
