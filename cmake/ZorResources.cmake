# zor_embed_resource(TARGET NAME FILE): embeds FILE in TARGET as the resource NAME, found at
# run time with FindResource (platform/vcl/Resources.h) while TARGET's module is loaded, and in
# TARGET's file with ReadFileResources. TARGET may be made in another folder.
# Run as a script (cmake -P) this file writes the generated source itself.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ZOR_RES_OUT)
  file(READ "${ZOR_RES_FILE}" zor_hex HEX)
  string(LENGTH "${zor_hex}" zor_len)
  math(EXPR zor_size "${zor_len} / 2")
  # A header in front of the bytes (marker, name, size) lets a reader find the resource in the
  # module's file without loading it (ReadFileResources).
  string(ASCII 1 zor_soh)
  string(ASCII 2 zor_stx)
  set(zor_header "${zor_soh}ZorResource${zor_stx}${ZOR_RES_NAME}\n${zor_size}\n")
  string(LENGTH "${zor_header}" zor_header_len)
  string(HEX "${zor_header}" zor_header_hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," zor_bytes "${zor_header_hex}${zor_hex}")
  # Forty bytes a line keeps the generated source readable.
  string(REGEX REPLACE "((0x..,){40})" "\\1\n  " zor_bytes "${zor_bytes}")
  file(WRITE "${ZOR_RES_OUT}.tmp"
"// Generated from ${ZOR_RES_FILE}: the resource ${ZOR_RES_NAME}.
#include \"platform/vcl/Resources.h\"

namespace {
// The header, then the resource, then one byte more, so that an empty file still makes an
// array.
const uint8_t Bytes[] = {
  ${zor_bytes}0x00};
const ZorDetail::TResourceRegistrar Registrar(\"${ZOR_RES_NAME}\", Bytes + ${zor_header_len}, ${zor_size});
}  // namespace
")
  file(RENAME "${ZOR_RES_OUT}.tmp" "${ZOR_RES_OUT}")
  return()
endif()

set(ZOR_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(zor_embed_resource target name file)
  get_filename_component(abs "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/zor_resources/${target}_${id}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DZOR_RES_NAME=${name} -DZOR_RES_FILE=${abs} -DZOR_RES_OUT=${out}
            -P ${ZOR_RESOURCES_SCRIPT}
    DEPENDS ${abs} ${ZOR_RESOURCES_SCRIPT}
    COMMENT "Embedding ${file} as resource ${name}"
    VERBATIM)
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    target_sources(${target} PRIVATE ${out})
    return()
  endif()
  # NOTE: a generated source gets its build rule only in the folder that generates it, so a
  # target made in another folder takes the resource's object from a library made here,
  # compiled with the target's own options.
  set(lib ${target}_resource_${id})
  zor_object_library(${lib} ${out})
  target_compile_options(${lib} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
endfunction()
