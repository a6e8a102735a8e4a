# The deliverables as built and as installed: the package files themselves, the IDE host on
# them, and a program built against an install.
# NOTE: linked against the library packages themselves (zor_vcl), as the IDE tests are: the
# design package loaded here binds to these same shared libraries.
zor_test(test_packages SOURCES Packages_test.cpp LIBS zor_vcl)
target_compile_definitions(test_packages PRIVATE
  ZOR_VCL_PACKAGE="$<TARGET_FILE:vcl${ZOR_GEN_SUFFIX}>"
  ZOR_VCLX_PACKAGE="$<TARGET_FILE:VCLX${ZOR_GEN_SUFFIX}>"
  ZOR_VCLDB_PACKAGE="$<TARGET_FILE:VCLDB${ZOR_GEN_SUFFIX}>"
  ZOR_RUNTIME_PACKAGE="$<TARGET_FILE:ZorRegComp>"
  ZOR_DESIGN_PACKAGE="$<TARGET_FILE:ZorRegCompReg>"
  ZOR_PALETTE_BITMAP="${PROJECT_SOURCE_DIR}/packages/TZORREGCOMP.bmp")
add_dependencies(test_packages ZorRegComp ZorRegCompReg)
if(UNIX AND NOT APPLE)
  # A copy of the design package loaded alone finds the library packages in this process only.
  target_link_options(test_packages PRIVATE LINKER:--no-as-needed)
endif()

# Install the built tree into a scratch prefix and build examples/app against it; needs the
# whole tree built.
if(NOT WIN32)
  add_test(NAME Install.ExampleApplication COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.ExampleApplication PROPERTIES
    ENVIRONMENT "ZOR_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" TIMEOUT 600)
endif()

# A program compiled without C++20 is told so by the first header it includes, and the
# pkg-config file hands it the switch.
if(NOT WIN32)
  add_test(NAME Headers.SayTheyNeedCpp20
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I${PROJECT_SOURCE_DIR} -x c++
                   ${PROJECT_SOURCE_DIR}/runtime/ZorRegCo.h)
  set_tests_properties(Headers.SayTheyNeedCpp20 PROPERTIES PASS_REGULAR_EXPRESSION "ZorRegComp needs C\\+\\+20")
  find_program(ZOR_PKG_CONFIG pkg-config)
  if(ZOR_PKG_CONFIG)
    add_test(NAME Headers.PkgConfigGivesCpp20 COMMAND ${ZOR_PKG_CONFIG} --cflags ${CMAKE_BINARY_DIR}/zorregcomp.pc)
    set_tests_properties(Headers.PkgConfigGivesCpp20 PROPERTIES PASS_REGULAR_EXPRESSION "(^| )-std=c\\+\\+20( |$)")
  endif()
endif()

# The API reference builds from the headers without a warning (the Doxyfile fails on one).
find_program(ZOR_DOXYGEN doxygen)
if(ZOR_DOXYGEN AND NOT WIN32)
  add_test(NAME Docs.ReferenceBuilds
           COMMAND sh -c "{ cat Doxyfile; echo 'OUTPUT_DIRECTORY = ${CMAKE_CURRENT_BINARY_DIR}/doc'; } | '${ZOR_DOXYGEN}' -"
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()

# The demo's table: each kept value as designed, as saved and as restored, for both stores;
# and its two pictures of the form, as designed and as restored.
if(NOT WIN32 AND TARGET zorform AND TARGET zorws_qt)
  foreach(store registry ini)
    add_test(NAME Demo.Table_${store}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/demo_check.sh ${store} ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/demo)
    set_tests_properties(Demo.Table_${store} PROPERTIES
      PASS_REGULAR_EXPRESSION "\nUserName +guest +Ada Lovelace +Ada Lovelace\n(.*\n)?Due.Time +[^ ]+ [AP]M +6:00:00 PM +6:00:00 PM\n(.*\n)*pictures: designed [0-9]+x[0-9]+ restored [0-9]+x[0-9]+\n"
      ENVIRONMENT "ZOR_REGISTRY=;ZOR_WINDOWS_DIR=")
  endforeach()
endif()
