# Design-time support: the IDE host, the design package really loaded through it, and zoride.
# NOTE: these tests link the library packages themselves (zor_vcl), not their object
# libraries: the design package they load binds to those same shared libraries, and one copy
# of each registry must serve both.
set(zor_package_defs ZOR_DESIGN_PACKAGE="$<TARGET_FILE:ZorRegCompReg>" ZOR_LIBRARY_PACKAGE="$<TARGET_FILE:vcl${ZOR_GEN_SUFFIX}>")

# A design package whose required package is nowhere to be found.
add_library(ZorTestGone SHARED IdeHost_gone.cpp)
target_link_libraries(ZorTestGone PRIVATE zor_settings)
add_library(ZorTestOrphan SHARED IdeHost_orphan.cpp)
target_include_directories(ZorTestOrphan PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ZorTestOrphan PRIVATE ZorTestGone vcl${ZOR_GEN_SUFFIX} zor_settings)
set_target_properties(ZorTestOrphan PROPERTIES SKIP_BUILD_RPATH ON)
# A design package of the other generation: refused before it is loaded.
add_library(ZorTestOtherGen SHARED IdeHost_othergen.cpp)
target_include_directories(ZorTestOtherGen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ZorTestOtherGen PRIVATE vcl${ZOR_GEN_SUFFIX} zor_settings)
# A design package whose components other components refer to.
add_library(ZorTestMenus SHARED IdeHost_menus.cpp)
target_include_directories(ZorTestMenus PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ZorTestMenus PRIVATE vcl${ZOR_GEN_SUFFIX} zor_settings)
set_target_properties(ZorTestGone PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gone)
if(WIN32)
  # NOTE: a DLL is found beside the program that loads it; out of the way, it stays missing.
  set_target_properties(ZorTestGone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gone)
endif()

zor_test(test_ide_host SOURCES IdeHost_test.cpp LIBS zor_vcl)
target_compile_definitions(test_ide_host PRIVATE ${zor_package_defs}
                           ZOR_ORPHAN_PACKAGE="$<TARGET_FILE:ZorTestOrphan>"
                           ZOR_OTHER_GENERATION_PACKAGE="$<TARGET_FILE:ZorTestOtherGen>"
                           ZOR_MENU_PACKAGE="$<TARGET_FILE:ZorTestMenus>")
add_dependencies(test_ide_host ZorRegCompReg ZorTestOrphan ZorTestOtherGen ZorTestMenus)
zor_embed_resource(test_ide_host ZORTESTRESOURCE IdeHost_resource.txt)

zor_test(test_zorrcreg SOURCES ZorRCReg_test.cpp LIBS zor_vcl)
target_compile_definitions(test_zorrcreg PRIVATE ${zor_package_defs})
add_dependencies(test_zorrcreg ZorRegCompReg)

zor_test(test_zoride SOURCES zoride_test.cpp LIBS zor_vcl)
target_compile_definitions(test_zoride PRIVATE ZORIDE="$<TARGET_FILE:zoride>" ${zor_package_defs})
add_dependencies(test_zoride zoride)
if(TARGET zorform)
  target_compile_definitions(test_zoride PRIVATE ZORFORM="$<TARGET_FILE:zorform>")
  add_dependencies(test_zoride zorform)
endif()
