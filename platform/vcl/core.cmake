# Component model, SysUtils.
zor_object_library(zor_core
  ${CMAKE_CURRENT_LIST_DIR}/SysUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Classes.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/SysUtilsDates.cpp)
  target_sources(zor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SysUtilsDates.cpp)
endif()
