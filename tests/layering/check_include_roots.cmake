# Fails when a target's include folders do not follow its links and the layers.
#   cmake -DROOTS=<build>/include-roots.txt -DSOURCE=<tree> -DMATRIX=<layers.txt> -P check_include_roots.cmake
# ROOTS (written by cmake/IncludeRoots.cmake) has a line per target: its own folders, those it
# exports, the targets with an include root it links, and its include folders. No target may compile with
# the source tree itself as an include folder (it would see every header), and a link from a
# folder's target to another's must be an edge of the matrix (from any of its own folders).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layer_matrix.cmake)
read_layer_matrix("${MATRIX}")

# Field <index> of a line's `fields` as a list of words.
function(field_words index out)
  list(GET fields ${index} value)
  string(STRIP "${value}" value)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

file(STRINGS "${ROOTS}" lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  field_words(0 target)
  field_words(1 folders_${target})
  field_words(2 exported_${target})
  field_words(3 links_${target})
  field_words(4 includes_${target})
  list(APPEND targets ${target})
endforeach()

set(faults 0)
get_filename_component(SOURCE "${SOURCE}" REALPATH)
foreach(target IN LISTS targets)
  foreach(include IN LISTS includes_${target})
    get_filename_component(include "${include}" REALPATH)
    if(include STREQUAL SOURCE)
      message("${target}: compiles with the source tree ${SOURCE} as an include folder")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  if(NOT folders_${target})
    continue()  # a test or a module built from others' objects: no layer of its own
  endif()
  foreach(link IN LISTS links_${target})
    foreach(used_folder IN LISTS exported_${link})
      layer_of("${used_folder}" used)
      set(allowed FALSE)
      foreach(own_folder IN LISTS folders_${target})
        layer_of("${own_folder}" own)
        if(used STREQUAL "" OR used STREQUAL own OR used IN_LIST "allowed_${own}")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        message("${target}: links ${link} (${used}), which its layer may not include (${MATRIX})")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} link(s) or include folder(s) against the layers")
endif()
message(STATUS "include folders follow the links and the layers")
