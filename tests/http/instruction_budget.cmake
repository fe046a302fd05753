# Runs one test case under valgrind's callgrind and fails when it executes more instructions than
# its budget: work counted, not timed, so a loaded machine cannot make it flaky.
# -DVALGRIND=<path> -DTEST_BINARY=<path> -DFILTER=<gtest filter> -DBUDGET=<instructions>
execute_process(
  COMMAND ${VALGRIND} --tool=callgrind --callgrind-out-file=/dev/null ${TEST_BINARY} --gtest_filter=${FILTER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the test failed under valgrind (${result}):\n${output}\n${errors}")
endif()
string(REGEX MATCH "Collected : ([0-9]+)" collected "${errors}")
if(NOT collected)
  message(FATAL_ERROR "valgrind reported no instruction count:\n${errors}")
endif()
set(count ${CMAKE_MATCH_1})
message(STATUS "${FILTER}: ${count} instructions, budget ${BUDGET}")
if(count GREATER BUDGET)
  message(FATAL_ERROR "${FILTER} took ${count} instructions, over its budget of ${BUDGET}")
endif()
