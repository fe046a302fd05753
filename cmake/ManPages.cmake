# The manual pages of the programs, made at build time by help2man from each program's --help
# and its hand-written sections in docs/man/NAME.h2m, so a page never lags behind the options.
find_program(HELP2MAN_PROGRAM help2man)
if(NOT HELP2MAN_PROGRAM)
  message(STATUS "help2man not found: no manual pages (scripts/install-deps.sh installs it)")
  return()
endif()

set(HALCYRA_MAN_DIR ${CMAKE_BINARY_DIR}/man CACHE INTERNAL "")
file(MAKE_DIRECTORY ${HALCYRA_MAN_DIR})

# halcyra_man_page(TARGET NAME [COMMAND_HELP]): NAME.1 for the program TARGET builds.
function(halcyra_man_page target name)
  set(output ${HALCYRA_MAN_DIR}/${name}.1)
  set(command_help OFF)
  if("COMMAND_HELP" IN_LIST ARGN)
    set(command_help ON)
  endif()
  add_custom_command(OUTPUT ${output} ${output}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name}
            -DINCLUDE=${PROJECT_SOURCE_DIR}/docs/man/${name}.h2m -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${output} -DCOMMAND_HELP=${command_help}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/docs/man/${name}.h2m ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Manual page ${name}(1)"
    VERBATIM)
  add_custom_target(man_${target} ALL DEPENDS ${output})
endfunction()
