# Install rules for the layout in cmake/InstallLayout.cmake. The build tree keeps its own layout
# (everything in build/bin); only installed copies get the relative RUNPATHs below. Every rule
# names its component; cmake/Package.cmake makes one Debian package of each:
#
#   driver          the module, the link to libvesk beside it, its resources, eqhost
#   settings        the settings module (Qt)
#   automation      libautomation.so.1        automation-dev  its headers, .pc, CMake package, link
#   libvesk         libvesk.so.4              libvesk-dev     vesk.h, vesk.pc, CMake package, link
#   tools           vesk                      emulator        gateway-emulator, the sample catalog
#   python          the Python module         doc             the README
# (the libraries' and the SDK's rules are in cmake/InstallSdk.cmake)

# The driver module: libvesk and its resources beside it, the automation runtime one folder up.
set_target_properties(st_halcyrav41 PROPERTIES
  INSTALL_RPATH "$ORIGIN;$ORIGIN/${HALCYRA_MODULE_TO_LIBDIR}")
install(TARGETS st_halcyrav41 LIBRARY DESTINATION ${HALCYRA_INSTALL_MODULEDIR} COMPONENT driver)
install(FILES
    ${PROJECT_SOURCE_DIR}/driver/resources/payment.xml
    ${PROJECT_SOURCE_DIR}/driver/resources/operators_test.xml
  DESTINATION ${HALCYRA_INSTALL_MODULEDIR} COMPONENT driver)
if(TARGET st_halcyrav41_settings)
  set_target_properties(st_halcyrav41_settings PROPERTIES
    INSTALL_RPATH "$ORIGIN;$ORIGIN/${HALCYRA_MODULE_TO_LIBDIR}")
  install(TARGETS st_halcyrav41_settings LIBRARY DESTINATION ${HALCYRA_INSTALL_MODULEDIR} COMPONENT settings)
endif()

# The automation runtime, libvesk (and the link to it beside the driver), the host SDK.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSdk.cmake)

# A program in its package, with its manual page (ARGN: COMMAND_HELP for a page that carries
# each command's own --help).
function(_halcyra_install_program target component page)
  if(NOT TARGET ${target})
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    INSTALL_RPATH "$ORIGIN/${HALCYRA_BIN_TO_MODULEDIR};$ORIGIN/${HALCYRA_BIN_TO_LIBDIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(COMMAND halcyra_man_page)
    halcyra_man_page(${target} ${page} ${ARGN})
    install(FILES ${HALCYRA_MAN_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endif()
endfunction()
_halcyra_install_program(eqhost driver eqhost)
_halcyra_install_program(vesk_tool tools vesk COMMAND_HELP)
_halcyra_install_program(gateway_emulator_tool emulator gateway-emulator)

file(GLOB _halcyra_samples ${PROJECT_SOURCE_DIR}/driver/resources/sample/*.xml)
install(FILES ${_halcyra_samples} DESTINATION ${HALCYRA_INSTALL_SHAREDIR}/sample COMPONENT emulator)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
# The documents the README links, in the same relative place.
file(GLOB _halcyra_docs ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${_halcyra_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT doc)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT doc)
