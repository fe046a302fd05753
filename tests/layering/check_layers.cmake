# Fails when a product source includes a folder its layer may not use.
#   cmake -DROOT=<tree> -DMATRIX=<layers.txt> -P check_layers.cmake
# Every folder named in the matrix is a layer; a file belongs to the deepest layer above it and
# an include "a/b/c.h" to the deepest layer its path starts with; an include below a listed top
# folder (driver/, platform/, ...) that is in no layer is a fault too. Includes without a folder
# stay in the including file's own folder.
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/layer_matrix.cmake)
read_layer_matrix("${MATRIX}")

set(faults 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.c")
  foreach(source IN LISTS sources)
    layer_of("${source}" own)
    if(NOT own STREQUAL layer)
      continue()  # a deeper layer's file: checked there
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(number 0)
    foreach(include IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" _ "${include}")
      set(target "${CMAKE_MATCH_1}")
      layer_of("${target}" used)
      string(REGEX MATCH "^[^/]+" top "${target}")
      if(used STREQUAL "" AND top IN_LIST tops AND target MATCHES "/")
        message("${source}: ${own} includes ${target}, which is in no layer of ${MATRIX}")
        math(EXPR faults "${faults} + 1")
        continue()
      endif()
      if(used STREQUAL "" OR used STREQUAL own OR used IN_LIST "allowed_${own}")
        continue()
      endif()
      message("${source}: ${own} includes ${target} (${used}), not listed in ${MATRIX}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
message(STATUS "layers respected")
