# The list-valued controls: grids, list and tree views (vcl); the check list box (vclx); the
# database grid and its data source (vcldb).
zor_object_library(zor_lists
  ${CMAKE_CURRENT_LIST_DIR}/Grids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsViews.cpp)

# Other areas may add their own units to the vclx and vcldb packages as well.
if(NOT TARGET zor_vclx)
  zor_object_library(zor_vclx)
endif()
target_sources(zor_vclx PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CheckLst.cpp)

if(NOT TARGET zor_vcldb)
  zor_object_library(zor_vcldb)
endif()
target_sources(zor_vcldb PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBGrids.cpp)
