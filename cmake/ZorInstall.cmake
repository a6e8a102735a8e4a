# Install: the library packages, the two deliverables, the public headers, the tools, and the
# files through which other builds find them (CMake package configuration, pkg-config).
if(NOT TARGET ZorRegComp)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zor_library_packages vcl${ZOR_GEN_SUFFIX} VCLX${ZOR_GEN_SUFFIX} VCLDB${ZOR_GEN_SUFFIX})
set(zor_tools)
foreach(tool zorform zorreg zoride)
  if(TARGET ${tool})
    list(APPEND zor_tools ${tool})
  endif()
endforeach()
set(zor_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZorRegComp)
# Where a shared library's file goes: beside the programs on Windows, in the library folder
# elsewhere.
if(WIN32)
  set(zor_shared_dir ${CMAKE_INSTALL_BINDIR})
else()
  set(zor_shared_dir ${CMAKE_INSTALL_LIBDIR})
endif()

# ---- libraries and tools, each finding the libraries it needs relative to itself
if(APPLE)
  set(zor_origin @loader_path)
else()
  set(zor_origin $ORIGIN)
endif()
file(RELATIVE_PATH zor_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(${zor_library_packages} ZorRegComp ZorRegCompReg PROPERTIES INSTALL_RPATH "${zor_origin}")
set_target_properties(${zor_tools} PROPERTIES INSTALL_RPATH "${zor_origin}/${zor_bin_to_lib}")

# NOTE: the design package lies with the libraries, where zoride looks for it (../lib).
install(TARGETS ${zor_library_packages} ZorRegComp ZorRegCompReg
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${zor_tools} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The runtime package that also keeps window states (zorform uses it).
if(TARGET ZorRegCompWS)
  set_target_properties(ZorRegCompWS PROPERTIES INSTALL_RPATH "${zor_origin}")
  install(TARGETS ZorRegCompWS
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# The Qt widget set, found beside the component library.
if(TARGET zorws_qt)
  install(TARGETS zorws_qt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# ---- headers, in the tree's own folders, so that #include "platform/vcl/Classes.h" works
# against include/zorregcomp
set(zor_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/zorregcomp)
# What only the sources of one unit or area share.
set(zor_private_headers
  platform/vcl/ControlsPublish.h platform/vcl/ListsPublish.h platform/vcl/ListsStreaming.h
  platform/vcl/FormFilesPrivate.h platform/vcl/IniFilesImpl.h platform/vcl/RegistryBackend.h
  runtime/ZorRegCoImpl.h)
foreach(dir platform/vcl platform/os platform/ws platform/ide runtime winstate design)
  file(GLOB zor_headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(REMOVE_ITEM zor_headers ${zor_private_headers})
  list(TRANSFORM zor_headers PREPEND ${PROJECT_SOURCE_DIR}/)
  install(FILES ${zor_headers} DESTINATION ${zor_include_dir}/${dir})
endforeach()

# ---- find_package(ZorRegComp)
# What the installed libraries need of the programs that link them.
set(zor_definitions ZOR_VCL_VERSION=${ZOR_VCL_VERSION})
if(ZOR_VCL_VERSION EQUAL 4)
  list(APPEND zor_definitions ZOR_GEN4=1)
else()
  list(APPEND zor_definitions ZOR_GEN3=1)
endif()
set(zor_link_options)
if(ZOR_SANITIZE)
  set(zor_link_options -fsanitize=address,undefined,leak)
endif()
set(zor_config_in ${CMAKE_CURRENT_BINARY_DIR}/ZorRegCompConfig.cmake.in)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZorRegCompConfig.cmake.in ${zor_config_in}
  INSTALL_DESTINATION ${zor_config_dir}
  NO_SET_AND_CHECK_MACRO NO_CHECK_REQUIRED_COMPONENTS_MACRO)
# The file names of the libraries are known only when the build is generated.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ZorRegCompConfig.cmake INPUT ${zor_config_in})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZorRegCompConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZorRegCompConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/ZorRegCompConfigVersion.cmake
        DESTINATION ${zor_config_dir})

# ---- pkg-config: zorregcomp.pc, placed relative to the prefix it lies in
file(RELATIVE_PATH zor_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" zor_pc_to_prefix "${zor_pc_to_prefix}")
list(TRANSFORM zor_definitions PREPEND -D OUTPUT_VARIABLE zor_pc_definitions)
# NOTE: the headers need C++20; a program built with pkg-config gets the switch with the flags.
list(JOIN zor_pc_definitions " " zor_pc_cflags)
string(PREPEND zor_pc_cflags "-std=c++20 ")
set(zor_pc_libs -lZorRegComp -lVCLDB${ZOR_GEN_SUFFIX} -lVCLX${ZOR_GEN_SUFFIX} -lvcl${ZOR_GEN_SUFFIX}
    ${zor_link_options})
list(JOIN zor_pc_libs " " zor_pc_libs)
configure_file(${PROJECT_SOURCE_DIR}/packages/zorregcomp.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zorregcomp.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zorregcomp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
