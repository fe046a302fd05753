# The Debian package (`./run package`: cpack in a Release build configured for the prefix /usr).
# Its runtime dependencies come from the shared libraries the installed binaries link
# (dpkg-shlibdeps); the maintainer scripts register the driver class in the machine's class
# registry on installation and take it out again on removal.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halcyra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halcyra driver developers <driver@halcyra.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Halcyra gateway service-terminal driver, libvesk signing library and tools")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"The service-terminal driver st_halcyrav41.so through which a retail host application sells
the services of outside providers over the Halcyra payment gateway, with libvesk, the library
that signs every gateway request. Includes the automation runtime the host creates the driver
through, eqhost (a host application stand-in; 'eqhost demo' sells a service end to end),
gateway-emulator (a local gateway for trying the driver offline) and vesk (keys, signing,
encryption from the command line), and the header and pkg-config file for linking libvesk.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries (libvesk, libautomation) are found in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/halcyra)
# HTTPS to the gateway needs the system's CA bundle, which no library names; passwd's groupadd
# makes the group the data folder is shared through.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates, passwd")
# The settings window's Cyrillic texts need a font with those glyphs; a headless till does without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

set(HALCYRA_FULL_MODULE ${CMAKE_INSTALL_FULL_LIBDIR}/halcyra/st_halcyrav41.so)
foreach(script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/${script}.in
                 ${CMAKE_BINARY_DIR}/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
