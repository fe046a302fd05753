# Install rules for the layout in cmake/InstallLayout.cmake. The build tree keeps its own layout
# (everything in build/bin); only installed copies get the relative RUNPATHs below.

# The driver module: libvesk and its resources beside it, the automation runtime one folder up.
set_target_properties(st_halcyrav41 PROPERTIES
  INSTALL_RPATH "$ORIGIN;$ORIGIN/${HALCYRA_MODULE_TO_LIBDIR}")
install(TARGETS st_halcyrav41 LIBRARY DESTINATION ${HALCYRA_INSTALL_MODULEDIR})
install(FILES
    ${PROJECT_SOURCE_DIR}/driver/resources/payment.xml
    ${PROJECT_SOURCE_DIR}/driver/resources/operators_test.xml
  DESTINATION ${HALCYRA_INSTALL_MODULEDIR})

# The automation runtime, libvesk and the host SDK.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSdk.cmake)

set(_halcyra_programs eqhost)
foreach(program gateway_emulator_tool vesk_tool)
  if(TARGET ${program})
    list(APPEND _halcyra_programs ${program})
  endif()
endforeach()
set_target_properties(${_halcyra_programs} PROPERTIES
  INSTALL_RPATH "$ORIGIN/${HALCYRA_BIN_TO_MODULEDIR};$ORIGIN/${HALCYRA_BIN_TO_LIBDIR}")
install(TARGETS ${_halcyra_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB _halcyra_samples ${PROJECT_SOURCE_DIR}/driver/resources/sample/*.xml)
install(FILES ${_halcyra_samples} DESTINATION ${HALCYRA_INSTALL_SHAREDIR}/sample)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents the README links, in the same relative place.
file(GLOB _halcyra_docs ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${_halcyra_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
