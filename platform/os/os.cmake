# The operating-system calls: one header, one source per platform.
if(WIN32)
  zor_object_library(zor_os ${CMAKE_CURRENT_LIST_DIR}/ZorOSWin32.cpp)
else()
  zor_object_library(zor_os ${CMAKE_CURRENT_LIST_DIR}/ZorOSPosix.cpp)
endif()
target_link_libraries(zor_os PUBLIC ${CMAKE_DL_LIBS})
