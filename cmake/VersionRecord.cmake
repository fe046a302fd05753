# halcyra_embed_version_record(<target>
#     FILE_VERSION <major.minor.release.build>
#     [FILE_VERSION_TEXT <text>]            default: the FILE_VERSION numbers
#     [TRANSLATION <language> <codepage> ...]  hexadecimal pairs, default 0419 04E3
#     [STRING_BLOCKS <block> ...]           blocks that get the strings, e.g. 041904E3;
#                                           default: one per translation
#     [STRINGS <name> <value> ...])         more values besides FileVersion, in every block
#
# Embeds the module's version record (layout in driver/support/version_record.h) into the
# section ".halcyra_version" of a shared library or executable, from a generated C source. On
# Windows the same values become the module's VERSIONINFO resource, compiled by the resource
# compiler from a generated script, as the platform's version functions read it.

if(WIN32)
  enable_language(RC)
endif()

# Text as a quoted resource-script string: quotes doubled, backslashes escaped.
function(_halcyra_vr_rc_text out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(_halcyra_vr_number out value)
  math(EXPR low "${value} & 255" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR high "(${value} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} "${low},${high}," PARENT_SCOPE)
endfunction()

function(_halcyra_vr_text out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" digits)
  math(EXPR length "${digits} / 2")
  if(length GREATER 65535)
    message(FATAL_ERROR "halcyra_embed_version_record: text longer than 65535 bytes: ${text}")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  set(${out} "${bytes}" PARENT_SCOPE)
  set(${out}_LENGTH ${length} PARENT_SCOPE)
endfunction()

function(_halcyra_vr_hex16 out text)
  if(NOT text MATCHES "^[0-9A-Fa-f][0-9A-Fa-f]?[0-9A-Fa-f]?[0-9A-Fa-f]?$")
    message(FATAL_ERROR "halcyra_embed_version_record: '${text}' is not a 16-bit hexadecimal number")
  endif()
  math(EXPR value "0x${text}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(halcyra_embed_version_record target)
  cmake_parse_arguments(ARG "" "FILE_VERSION;FILE_VERSION_TEXT" "TRANSLATION;STRING_BLOCKS;STRINGS" ${ARGN})
  if(NOT ARG_FILE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "halcyra_embed_version_record: FILE_VERSION must be a.b.c.d, got '${ARG_FILE_VERSION}'")
  endif()
  set(parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
  if(NOT DEFINED ARG_FILE_VERSION_TEXT)
    set(ARG_FILE_VERSION_TEXT "${ARG_FILE_VERSION}")
  endif()
  if(NOT ARG_TRANSLATION)
    set(ARG_TRANSLATION 0419 04E3)
  endif()
  list(LENGTH ARG_TRANSLATION translation_items)
  list(LENGTH ARG_STRINGS string_items)
  math(EXPR odd_translation "${translation_items} % 2")
  math(EXPR odd_strings "${string_items} % 2")
  if(odd_translation OR odd_strings)
    message(FATAL_ERROR "halcyra_embed_version_record: TRANSLATION and STRINGS take pairs")
  endif()

  set(bytes "0x48,0x56,0x52,0x31,")  # "HVR1"
  foreach(part IN LISTS parts)
    if(part GREATER 65535)
      message(FATAL_ERROR "halcyra_embed_version_record: version number ${part} exceeds 65535")
    endif()
    _halcyra_vr_number(b ${part})
    string(APPEND bytes "${b}")
  endforeach()

  # Translation table, and the block names it implies.
  set(translations "")
  set(rc_translations "")
  set(blocks "")
  math(EXPR last "${translation_items} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_TRANSLATION ${i} language)
    list(GET ARG_TRANSLATION ${j} codepage)
    _halcyra_vr_hex16(language_value ${language})
    _halcyra_vr_hex16(codepage_value ${codepage})
    _halcyra_vr_number(lb ${language_value})
    _halcyra_vr_number(cb ${codepage_value})
    string(APPEND translations "${lb}${cb}")
    list(APPEND rc_translations "0x${language}, 0x${codepage}")
    math(EXPR language_hex "${language_value}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR codepage_hex "${codepage_value}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "000" language_hex "${language_hex}")
    string(REGEX REPLACE "^0x" "000" codepage_hex "${codepage_hex}")
    string(REGEX MATCH "....$" language_hex "${language_hex}")
    string(REGEX MATCH "....$" codepage_hex "${codepage_hex}")
    string(TOUPPER "${language_hex}${codepage_hex}" block)
    list(APPEND blocks ${block})
  endforeach()
  if(ARG_STRING_BLOCKS)
    set(blocks "")
    foreach(block IN LISTS ARG_STRING_BLOCKS)
      string(TOUPPER "${block}" block)
      list(APPEND blocks ${block})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES blocks)

  # Values: FileVersion, then the extra strings, in every block.
  set(names FileVersion)
  set(values_list "${ARG_FILE_VERSION_TEXT}")
  if(string_items GREATER 0)
    math(EXPR last "${string_items} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARG_STRINGS ${i} name)
      list(GET ARG_STRINGS ${j} value)
      list(APPEND names "${name}")
      list(APPEND values_list "${value}")
    endforeach()
  endif()
  list(LENGTH names name_count)
  math(EXPR last_name "${name_count} - 1")
  if(WIN32)
    _halcyra_vr_resource(${target})
    return()
  endif()
  set(entries "")
  set(value_count 0)
  foreach(block IN LISTS blocks)
    foreach(k RANGE 0 ${last_name})
      list(GET names ${k} name)
      list(GET values_list ${k} value)
      _halcyra_vr_text(key "StringFileInfo\\${block}\\${name}")
      _halcyra_vr_text(text "${value}")
      _halcyra_vr_number(kl ${key_LENGTH})
      _halcyra_vr_number(tl ${text_LENGTH})
      string(APPEND entries "${kl}${tl}${key}${text}")
      math(EXPR value_count "${value_count} + 1")
    endforeach()
  endforeach()

  math(EXPR translation_count "${translation_items} / 2")
  _halcyra_vr_number(tc ${translation_count})
  _halcyra_vr_number(vc ${value_count})
  string(APPEND bytes "${tc}${vc}${translations}${entries}")

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.c")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"/* Generated by halcyra_embed_version_record for @target@: the module's version record. */
__attribute__((used, retain, section(\".halcyra_version\")))
static const unsigned char halcyra_version_record[] = {@bytes@};
" @ONLY)
  target_sources(${target} PRIVATE "${source}")
endfunction()

# The Windows form of the record: a VERSIONINFO resource with the same numbers, translation table
# and string blocks. Called from halcyra_embed_version_record, whose variables it reads.
macro(_halcyra_vr_resource target)
  string(JOIN "," rc_numbers ${parts})
  string(JOIN ", " rc_translation_list ${rc_translations})
  get_target_property(rc_type ${target} TYPE)
  if(rc_type STREQUAL "EXECUTABLE")
    set(rc_file_type 0x1)  # an application
  else()
    set(rc_file_type 0x2)  # a dynamic-link library
  endif()
  set(rc_blocks "")
  foreach(block IN LISTS blocks)
    string(APPEND rc_blocks "    BLOCK \"${block}\"\n    BEGIN\n")
    foreach(k RANGE 0 ${last_name})
      list(GET names ${k} name)
      list(GET values_list ${k} value)
      _halcyra_vr_rc_text(rc_name "${name}")
      _halcyra_vr_rc_text(rc_value "${value}")
      string(APPEND rc_blocks "      VALUE ${rc_name}, ${rc_value}\n")
    endforeach()
    string(APPEND rc_blocks "    END\n")
  endforeach()
  set(rc_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  file(CONFIGURE OUTPUT "${rc_script}" CONTENT
"// Generated by halcyra_embed_version_record for @target@: the module's version resource.
#pragma code_page(65001)
1 VERSIONINFO
FILEVERSION @rc_numbers@
PRODUCTVERSION @rc_numbers@
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x40004
FILETYPE @rc_file_type@
FILESUBTYPE 0x0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
@rc_blocks@  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", @rc_translation_list@
  END
END
" @ONLY)
  target_sources(${target} PRIVATE "${rc_script}")
endmacro()
