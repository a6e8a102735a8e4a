# The widget sets. The layer and the headless widget set are part of the controls; the Qt
# widget set is a library of its own that the controls load when the first window is needed,
# so that a program that shows no window never loads Qt.
if(NOT TARGET zor_controls)
  return()
endif()
target_sources(zor_controls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WidgetSet.cpp)
# Where the Qt widget set's library is looked for after the folder of the module that loads it.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/WidgetSet.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS ZOR_WS_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")

if(NOT WIN32)
  find_package(Qt6 QUIET COMPONENTS Widgets)
endif()
if(Qt6_FOUND)
  add_library(zorws_qt MODULE
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtWidgetSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtStdCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtExtCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtCheckLst.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtComCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtComCtrlsViews.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtGrids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtDBGrids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/QtMenus.cpp)
  target_link_libraries(zorws_qt PRIVATE Qt6::Widgets zor_settings ${CMAKE_DL_LIBS})
  target_include_directories(zorws_qt PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(zorws_qt PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden
    AUTOMOC OFF)
  # Whatever builds the controls builds the widget set they load.
  add_dependencies(zor_controls zorws_qt)
endif()

# The Win32 widget set is part of the controls on Windows: the system's window classes are
# there in every process, and nothing of it runs until a program asks for windows.
if(WIN32)
  target_sources(zor_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32WidgetSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32Controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32Forms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32StdCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32ExtCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32CheckLst.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32ComCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32ComCtrlsViews.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32Menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32Grids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/Win32DBGrids.cpp)
  target_link_libraries(zor_controls PUBLIC user32 gdi32 comctl32)
endif()
