# Fails unless libautomation.so.1 defines exactly the C interface's functions (every one declared
# in automation.h) and the runtime's own C++ names: nothing of the standard library's templates
# or of the helpers it links may become part of its ABI.
#   cmake -DLIBRARY=<libautomation.so.1> -DHEADER=<automation.h> -P check_exports.cmake
execute_process(COMMAND nm -D --defined-only --demangle ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
file(STRINGS ${HEADER} declared REGEX "^AM_API ")
set(expected "")
foreach(line IN LISTS declared)
  string(REGEX MATCH "(am_[a-z0-9_]+)\\(" _ "${line}")
  list(APPEND expected ${CMAKE_MATCH_1})
endforeach()

string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  if(name MATCHES "^am_")
    list(APPEND exported ${name})
  elseif(name STREQUAL "AUTOMATION_1")
    # the version node
  elseif(NOT name MATCHES "^(typeinfo for |typeinfo name for |vtable for |non-virtual thunk to )?automation::")
    message(FATAL_ERROR "libautomation exports ${name}")
  endif()
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "the C functions exported (${exported}) are not those of automation.h (${expected})")
endif()
