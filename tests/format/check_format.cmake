# Fails naming every source file that differs from the style of .clang-format at ROOT.
# -DROOT=<tree> -DCLANG_FORMAT=<program>
cmake_policy(SET CMP0009 NEW)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.c)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git)/")
# One run over every file: a process a file costs most of the time.
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" found "${report}")
  set(unformatted "")
  foreach(line IN LISTS found)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error.*" "" file "${line}")
    list(APPEND unformatted ${file})
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  if(NOT unformatted)
    message(FATAL_ERROR "clang-format failed:\n${report}")
  endif()
  list(JOIN unformatted "\n  " listed)
  message(FATAL_ERROR "not in the tree's style (./run format mends them):\n  ${listed}")
endif()
