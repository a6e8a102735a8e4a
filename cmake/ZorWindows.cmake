# What a Windows build adds: one output folder, the compiler's runtime beside the programs,
# GoogleTest built from source, no SQLite, and Wine to run the programs of a cross build.

# NOTE: while parts of the tree do not build for Windows yet, the build can be reduced to the
# named areas (platform/*/<area>.cmake and tests/<area>.cmake); packages and tools are left out.
set(ZOR_WINDOWS_AREAS "" CACHE STRING "Only these areas in the Windows build, e.g. core;sysutils (empty: all)")

# Programs and DLLs side by side, so that each program finds the packages it links.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(MINGW)
  if(ZOR_SANITIZE)
    message(FATAL_ERROR "ZOR_SANITIZE: mingw-w64 has no sanitizer runtimes")
  endif()
  # NOTE: big translation units (type tables, GoogleTest) overflow the COFF section count.
  target_compile_options(zor_settings INTERFACE -Wa,-mbig-obj)
  # NOTE: GNU ld exports every symbol of a DLL only while no source marks one dllexport; the
  # package records are marked, and the other packages still link against all of it.
  add_link_options("$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>:LINKER:--export-all-symbols>")
  # One shared C++ runtime for every module: exceptions and RTTI cross DLL boundaries safely,
  # which separate static copies in each DLL do not promise.
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE zor_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${zor_dll}" OR NOT EXISTS "${zor_dll}")
      message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
    endif()
    file(COPY ${zor_dll} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
endif()

# No SQLite: the stores use the system's registry and profile calls. An empty SQLite::SQLite3
# keeps the link lines that the platforms share valid.
if(NOT TARGET SQLite::SQLite3)
  add_library(SQLite::SQLite3 INTERFACE IMPORTED)
endif()

# Find modules for what the cross sysroot lacks (cmake/windows/Find*.cmake).
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

if(ZOR_BUILD_TESTS)
  # Debian ships GoogleTest as source only for foreign targets; build it with this toolchain.
  set(ZOR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
  if(NOT EXISTS ${ZOR_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${ZOR_GTEST_SOURCE_DIR} (package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZOR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING)
  # Every program of the build, in CTest and in test discovery, runs through Wine.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh
      CACHE FILEPATH "Runs a Windows program of the cross build")
  # NOTE: list the tests when CTest runs, not after each link: a Wine start per test program
  # would otherwise sit in every incremental build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
