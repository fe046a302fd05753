# Install rules of the host SDK and the two shared libraries, by component:
#
#   automation      LIBDIR/libautomation.so.1 (and the file it names)
#   automation-dev  LIBDIR/libautomation.so, include/automation.h, include/automation/*.h,
#                   LIBDIR/pkgconfig/automation.pc, LIBDIR/cmake/automation/
#   libvesk         LIBDIR/libvesk.so.4 (and the file it names)
#   libvesk-dev     LIBDIR/libvesk.so, include/vesk.h, LIBDIR/pkgconfig/vesk.pc, LIBDIR/cmake/vesk/
#   driver          MODULEDIR/libvesk.so: the name the driver loads from its own folder, a link
#                   to LIBDIR/libvesk.so.4
#   python          lib/python3/dist-packages/halcyra/ (where Debian's python3 looks, under any
#                   prefix)
set(HALCYRA_INSTALL_PYTHONDIR lib/python3/dist-packages)

# A pkg-config file names the prefix the files go to, known only when installing (`--prefix`);
# the package's is /usr, which pkg-config then leaves out of the flags as a system folder. It is
# written straight into the destination, so that installs of one build tree never share a file.
function(_halcyra_install_pc name template component)
  configure_file(${template} ${CMAKE_BINARY_DIR}/install-files/${name}.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/install-files/${name}.pc.in\" text)
    string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")" COMPONENT ${component})
endfunction()

# A CMake package finds its files relative to itself, whatever the prefix.
function(_halcyra_install_cmake_package name version component)
  string(TOUPPER ${name} upper)
  _halcyra_relative(${upper}_CMAKE_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/cmake/${name} ${CMAKE_INSTALL_PREFIX})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}-config.cmake.in
                 ${CMAKE_BINARY_DIR}/install-files/${name}-config.cmake @ONLY)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/install-files/${name}-config-version.cmake
    VERSION ${version} COMPATIBILITY SameMajorVersion)
  install(FILES
      ${CMAKE_BINARY_DIR}/install-files/${name}-config.cmake
      ${CMAKE_BINARY_DIR}/install-files/${name}-config-version.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${name} COMPONENT ${component})
endfunction()

# ---- the automation runtime and its SDK
install(TARGETS automation
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT automation NAMELINK_COMPONENT automation-dev)
install(FILES ${AUTOMATION_SDK_INCLUDE_DIR}/automation.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT automation-dev)
install(FILES ${AUTOMATION_SDK_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/automation
  COMPONENT automation-dev)
_halcyra_install_pc(automation ${PROJECT_SOURCE_DIR}/cmake/automation.pc.in automation-dev)
_halcyra_install_cmake_package(automation ${AUTOMATION_VERSION} automation-dev)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/sdk/python/halcyra DESTINATION ${HALCYRA_INSTALL_PYTHONDIR}
  COMPONENT python FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)

# ---- libvesk
if(TARGET vesk)
  install(TARGETS vesk
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libvesk NAMELINK_COMPONENT libvesk-dev)
  # The driver loads libvesk.so from its own folder by that name.
  set(_vesk_link ${CMAKE_BINARY_DIR}/install-links/libvesk.so)
  _halcyra_relative(_vesk_target ${HALCYRA_INSTALL_MODULEDIR} ${CMAKE_INSTALL_LIBDIR}/libvesk.so.${PROJECT_VERSION_MAJOR})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ${_vesk_target} ${_vesk_link} SYMBOLIC)
  install(FILES ${_vesk_link} DESTINATION ${HALCYRA_INSTALL_MODULEDIR} COMPONENT driver)
  install(FILES ${PROJECT_SOURCE_DIR}/libvesk/include/vesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT libvesk-dev)
  set(VESK_PC_PREFIX "%PREFIX%")
  _halcyra_install_pc(vesk ${PROJECT_SOURCE_DIR}/cmake/vesk.pc.in libvesk-dev)
  _halcyra_install_cmake_package(vesk ${PROJECT_VERSION} libvesk-dev)
endif()
