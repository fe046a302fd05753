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

# Versioned shared libraries: the loader and the packages go by the major version.
set_target_properties(automation PROPERTIES VERSION 1.0.0 SOVERSION 1)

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

install(TARGETS automation
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT automation NAMELINK_COMPONENT automation-dev)

# A link of `name` in `folder` (relative to the prefix) to `target` (relative to the prefix too).
function(_halcyra_install_link folder name target component)
  _halcyra_relative(relative ${folder} ${target})
  set(link ${CMAKE_BINARY_DIR}/install-links/${component}/${name})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links/${component})
  file(CREATE_LINK ${relative} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${folder} COMPONENT ${component})
endfunction()

set(_halcyra_programs eqhost)
if(TARGET vesk)
  set_target_properties(vesk PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS vesk
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libvesk NAMELINK_COMPONENT libvesk-dev)
  # The driver loads libvesk by this name from its own folder.
  _halcyra_install_link(${HALCYRA_INSTALL_MODULEDIR} libvesk.so
    ${CMAKE_INSTALL_LIBDIR}/libvesk.so.${PROJECT_VERSION_MAJOR} driver)
  install(FILES ${PROJECT_SOURCE_DIR}/libvesk/include/vesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT libvesk-dev)

  # vesk.pc names the prefix the files go to, known only when installing (`--prefix`); the
  # package's is /usr, which pkg-config then leaves out of the flags as a system folder.
  set(VESK_PC_PREFIX "%PREFIX%")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk.pc.in ${CMAKE_BINARY_DIR}/install-files/vesk.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/install-files/vesk.pc.in\" text)
    string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/install-files/vesk.pc\" \"\${text}\")" COMPONENT libvesk-dev)
  # The CMake package finds its files relative to itself, whatever the prefix.
  _halcyra_relative(VESK_CMAKE_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/cmake/vesk ${CMAKE_INSTALL_PREFIX})
  set(VESK_SONAME libvesk.so.${PROJECT_VERSION_MAJOR})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk-config.cmake.in
                 ${CMAKE_BINARY_DIR}/install-files/vesk-config.cmake @ONLY)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/install-files/vesk-config-version.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/install-files/vesk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT libvesk-dev)
  install(FILES
      ${CMAKE_BINARY_DIR}/install-files/vesk-config.cmake
      ${CMAKE_BINARY_DIR}/install-files/vesk-config-version.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vesk COMPONENT libvesk-dev)
endif()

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

# The host SDK's own rules, where it has them.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSdk.cmake OPTIONAL)
