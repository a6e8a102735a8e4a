# zor_embed_resource(TARGET NAME FILE): embeds FILE in TARGET as the resource NAME, found at
# run time with FindResource (platform/vcl/Resources.h) while TARGET's module is loaded.
# Run as a script (cmake -P) this file writes the generated source itself.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ZOR_RES_OUT)
  file(READ "${ZOR_RES_FILE}" zor_hex HEX)
  string(LENGTH "${zor_hex}" zor_len)
  math(EXPR zor_size "${zor_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," zor_bytes "${zor_hex}")
  # Forty bytes a line keeps the generated source readable.
  string(REGEX REPLACE "((0x..,){40})" "\\1\n  " zor_bytes "${zor_bytes}")
  file(WRITE "${ZOR_RES_OUT}.tmp"
"// Generated from ${ZOR_RES_FILE}: the resource ${ZOR_RES_NAME}.
#include \"platform/vcl/Resources.h\"

namespace {
// One byte more than the resource holds, so that an empty file still makes an array.
const uint8_t Bytes[] = {
  ${zor_bytes}0x00};
const ZorDetail::TResourceRegistrar Registrar(\"${ZOR_RES_NAME}\", Bytes, ${zor_size});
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
  target_sources(${target} PRIVATE ${out})
endfunction()
