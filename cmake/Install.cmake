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

install(TARGETS automation LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(_halcyra_programs eqhost)
if(TARGET vesk)
  install(TARGETS vesk LIBRARY DESTINATION ${HALCYRA_INSTALL_MODULEDIR})
  # A link where compilers and the loader look, so that other programs link libvesk as usual.
  set(_vesk_link ${CMAKE_BINARY_DIR}/install-links/libvesk.so)
  _halcyra_relative(_vesk_target ${CMAKE_INSTALL_LIBDIR} ${HALCYRA_INSTALL_MODULEDIR}/libvesk.so)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ${_vesk_target} ${_vesk_link} SYMBOLIC)
  install(FILES ${_vesk_link} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/libvesk/include/vesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  # vesk.pc names the prefix the files go to, known only when installing (`--prefix`); the
  # package's is /usr, which pkg-config then leaves out of the flags as a system folder.
  set(VESK_PC_PREFIX "%PREFIX%")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk.pc.in ${CMAKE_BINARY_DIR}/install-files/vesk.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/install-files/vesk.pc.in\" text)
    string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/install-files/vesk.pc\" \"\${text}\")")
  # The CMake package finds its files relative to itself, whatever the prefix.
  _halcyra_relative(VESK_CMAKE_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/cmake/vesk ${CMAKE_INSTALL_PREFIX})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk-config.cmake.in
                 ${CMAKE_BINARY_DIR}/install-files/vesk-config.cmake @ONLY)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/install-files/vesk-config-version.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/install-files/vesk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  install(FILES
      ${CMAKE_BINARY_DIR}/install-files/vesk-config.cmake
      ${CMAKE_BINARY_DIR}/install-files/vesk-config-version.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
endif()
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
