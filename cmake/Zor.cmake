# Shared build settings: the generation symbol, warnings as errors, sanitizers.

# Every target of the tree gets these.
add_library(zor_settings INTERFACE)
target_compile_definitions(zor_settings INTERFACE ZOR_VCL_VERSION=${ZOR_VCL_VERSION})
if(ZOR_VCL_VERSION EQUAL 4)
  target_compile_definitions(zor_settings INTERFACE ZOR_GEN4=1)
  set(ZOR_GEN_SUFFIX 40)
else()
  target_compile_definitions(zor_settings INTERFACE ZOR_GEN3=1)
  set(ZOR_GEN_SUFFIX 30)
endif()
if(MSVC)
  target_compile_options(zor_settings INTERFACE /W4 /WX)
else()
  target_compile_options(zor_settings INTERFACE -Wall -Wextra -Wpedantic -Werror)
  # NOTE: GCC 12 reports false -Wrestrict warnings inside std::string at -O2.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(zor_settings INTERFACE -Wno-restrict)
  endif()
endif()
if(ZOR_SANITIZE)
  target_compile_options(zor_settings INTERFACE -fsanitize=address,undefined,leak
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zor_settings INTERFACE -fsanitize=address,undefined,leak)
endif()

# zor_object_library(NAME SOURCES...): one area of the tree compiled once; the shared
# libraries and the tests link its objects.
function(zor_object_library name)
  add_library(${name} OBJECT ${ARGN})
  target_link_libraries(${name} PUBLIC zor_settings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ZorResources.cmake)
