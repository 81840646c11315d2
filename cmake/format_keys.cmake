# The constants of the data formats that each game build chooses for itself: the
# scrambling key of the script archives and the key of the kit-format archives.
# The engine and the packers read them from one generated header, so an archive
# written by this build's packer is always readable by this build's engine.
set(KORU_SCRIPT_KEY "Halcyon4E7B21" CACHE STRING
  "Script archive scrambling key: seven letters followed by six hexadecimal digits")
set(KORU_KIT_KEY_FILL "A7" CACHE STRING
  "Kit-format archive key: fill byte (two hexadecimal digits)")
set(KORU_KIT_KEY_TRANSFORMS
  "~<1^3C;<3^A5;~>2;^5A<4;<5~^19;~^C3;>3^7E;<2^E1~;^96>1;~<6^0F;<7^B4;~>4^28"
  CACHE STRING
  "Kit-format archive key: twelve per-position transforms, each a sequence of ~ (complement), <n or >n (rotate by n bits) and ^hh (XOR with a byte)")
set(KORU_KIT_SECOND_KEY "5D" CACHE STRING
  "Kit-format archive second key: the byte repeated twelve times (two hexadecimal digits)")

if(NOT KORU_SCRIPT_KEY MATCHES "^[A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][A-Za-z][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "KORU_SCRIPT_KEY must be seven letters and six hexadecimal digits, not '${KORU_SCRIPT_KEY}'")
endif()
foreach(var KORU_KIT_KEY_FILL KORU_KIT_SECOND_KEY)
  if(NOT ${var} MATCHES "^[0-9A-Fa-f][0-9A-Fa-f]$")
    message(FATAL_ERROR "${var} must be two hexadecimal digits, not '${${var}}'")
  endif()
endforeach()
list(LENGTH KORU_KIT_KEY_TRANSFORMS transform_count)
if(NOT transform_count EQUAL 12)
  message(FATAL_ERROR "KORU_KIT_KEY_TRANSFORMS must hold 12 transforms, it holds ${transform_count}")
endif()
set(KORU_KIT_KEY_TRANSFORMS_C "")
foreach(t ${KORU_KIT_KEY_TRANSFORMS})
  if(NOT t MATCHES "^(~|[<>][1-7]|\\^[0-9A-Fa-f][0-9A-Fa-f])*$")
    message(FATAL_ERROR "KORU_KIT_KEY_TRANSFORMS: '${t}' is not a transform")
  endif()
  string(APPEND KORU_KIT_KEY_TRANSFORMS_C "\"${t}\", ")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/resources/format_keys.h.in
  ${CMAKE_BINARY_DIR}/generated/resources/format_keys.h @ONLY)
