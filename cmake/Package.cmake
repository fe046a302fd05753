# The Debian packages (`./run package`: cpack in a Release build configured for the prefix /usr
# with Debian's hardening flags), one for each install component (cmake/Install.cmake):
#
#   halcyra-driver     driver, doc      halcyra-settings   settings
#   libautomation1     automation       libautomation-dev  automation-dev
#   libvesk4           libvesk          libvesk-dev        libvesk-dev
#   halcyra-tools      tools            halcyra-emulator   emulator
#   python3-halcyra    python
#
# Dependencies on system libraries come from the binaries (dpkg-shlibdeps); those on the
# project's own packages are named here, at this exact version, as the settings module runs on
# the driver module's own code and every part is built together.
option(HALCYRA_PACKAGE "Install what a Debian package carries besides the files: copyright, changelog" OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME halcyra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(HALCYRA_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT "Halcyra driver developers <driver@halcyra.ru>")
set(CPACK_DEBIAN_PACKAGE_SOURCE halcyra)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halcyra.example")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries are found in the build and named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(_own "(= ${HALCYRA_DEBIAN_VERSION})")
set(_halcyra_packages)

# halcyra_debian_package(COMPONENT NAME SECTION SUMMARY DESCRIPTION [DEPENDS ...] [RECOMMENDS ...]
#                        [CONTROL ...])
function(halcyra_debian_package component name section summary description)
  cmake_parse_arguments(ARG "" "" "DEPENDS;RECOMMENDS;CONTROL" ${ARGN})
  string(TOUPPER ${component} key)
  set(CPACK_DEBIAN_${key}_PACKAGE_NAME ${name} PARENT_SCOPE)
  set(CPACK_DEBIAN_${key}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_DEBIAN_${key}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  if(ARG_DEPENDS)
    list(JOIN ARG_DEPENDS ", " depends)
    set(CPACK_DEBIAN_${key}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  endif()
  if(ARG_RECOMMENDS)
    list(JOIN ARG_RECOMMENDS ", " recommends)
    set(CPACK_DEBIAN_${key}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  endif()
  if(ARG_CONTROL)
    set(CPACK_DEBIAN_${key}_PACKAGE_CONTROL_EXTRA "${ARG_CONTROL}" PARENT_SCOPE)
  endif()
  # Every package carries the copyright and the changelog in its own documentation folder.
  if(HALCYRA_PACKAGE)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
    # lintian's overrides: those of every package, then the package's own, each with its reason.
    file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/common.lintian-overrides overrides)
    set(own ${PROJECT_SOURCE_DIR}/packaging/debian/${name}.lintian-overrides)
    if(EXISTS ${own})
      file(READ ${own} text)
      string(APPEND overrides "${text}")
    endif()
    file(WRITE ${CMAKE_BINARY_DIR}/debian/overrides/${name} "${overrides}")
    install(FILES ${CMAKE_BINARY_DIR}/debian/overrides/${name}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component})
  endif()
  set(_halcyra_packages ${_halcyra_packages} ${component} PARENT_SCOPE)
endfunction()

# The changelog, compressed as Debian wants it (no name or time stamp in the gzip header).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  OUTPUT_FILE ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)

# The maintainer scripts of the driver: the group, the data folder, the class registration.
set(HALCYRA_FULL_MODULE ${CMAKE_INSTALL_FULL_LIBDIR}/halcyra/st_halcyrav41.so)
set(_driver_scripts)
foreach(script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/${script}.in
                 ${CMAKE_BINARY_DIR}/debian/driver/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND _driver_scripts ${CMAKE_BINARY_DIR}/debian/driver/${script})
endforeach()
# The shared libraries' packages have the loader's cache refreshed through dpkg's trigger.
# Their postinst and postrm do nothing else: without them cpack would write ones calling
# ldconfig directly.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/triggers ${CMAKE_BINARY_DIR}/debian/libs/triggers COPYONLY)
set(_library_control ${CMAKE_BINARY_DIR}/debian/libs/triggers)
foreach(script postinst postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/library-script ${CMAKE_BINARY_DIR}/debian/libs/${script}
                 COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                           WORLD_READ WORLD_EXECUTE)
  list(APPEND _library_control ${CMAKE_BINARY_DIR}/debian/libs/${script})
endforeach()

halcyra_debian_package(driver halcyra-driver misc
  "Halcyra payment gateway driver for service terminals"
  "The service-terminal driver through which a retail host application sells
the services of outside providers (mobile top-ups, utility payments) over
the Halcyra payment gateway. Every gateway request is signed and every reply
verified with libvesk.

This package holds the driver module, its resources and eqhost, a stand-in
for a host application that registers drivers and calls them from scripts.
Installing it registers the driver class in the machine's class registry and
makes the group halcyra that shares the driver's data folder
/var/lib/halcyra.

It needs no window system: the settings window comes with halcyra-settings."
  DEPENDS "libautomation1 ${_own}" "libvesk4 ${_own}" ca-certificates passwd
  CONTROL ${_driver_scripts})
set(CPACK_COMPONENT_DOC_GROUP driver)
set(CPACK_COMPONENT_DRIVER_GROUP driver)

halcyra_debian_package(settings halcyra-settings misc
  "settings window of the Halcyra payment gateway driver"
  "The settings window of the Halcyra service-terminal driver: the gateway
settings page, the settings list, the point's initialisation against the
gateway and the manual. The driver loads it the first time a host asks for
the window; without it the driver works on a till without a display."
  DEPENDS "halcyra-driver ${_own}"
  RECOMMENDS fonts-dejavu-core qt6-translations-l10n)

halcyra_debian_package(automation libautomation1 libs
  "automation runtime for in-process drivers"
  "The runtime host applications create automation drivers through: variants,
safe arrays, dispatch objects, late-bound calls, the class registry and in-
process servers. The Halcyra driver and its host programs run on it."
  CONTROL ${_library_control})

halcyra_debian_package(automation-dev libautomation-dev libdevel
  "automation runtime for in-process drivers (development files)"
  "The headers and the link of the automation runtime, for building host
applications and drivers against it."
  DEPENDS "libautomation1 ${_own}")

halcyra_debian_package(libvesk libvesk4 libs
  "signing library of the Halcyra payment gateway"
  "libvesk signs the requests to the Halcyra payment gateway and verifies its
replies: key cards, RSA key pairs in key files or on PKCS#11 tokens,
signatures and encryption, behind a flat C interface."
  CONTROL ${_library_control})

halcyra_debian_package(libvesk-dev libvesk-dev libdevel
  "signing library of the Halcyra payment gateway (development files)"
  "The header vesk.h, the pkg-config file and the CMake package for building
programs against libvesk."
  DEPENDS "libvesk4 ${_own}")

halcyra_debian_package(tools halcyra-tools utils
  "command-line tool for Halcyra keys and signatures"
  "vesk writes and reads key cards, makes the point's key pairs, exports keys,
signs, verifies, encrypts and decrypts with libvesk, and manages keys on
PKCS#11 tokens."
  DEPENDS "libvesk4 ${_own}")

halcyra_debian_package(emulator halcyra-emulator devel
  "local emulator of the Halcyra payment gateway"
  "gateway-emulator answers the Halcyra gateway's requests on loopback ports
with a sample catalog, signing its replies as the gateway does, so that the
driver can be tried and tested without gateway access. For development and
lab machines, never for a till in production."
  DEPENDS "libvesk4 ${_own}")

get_cmake_property(_installed_components COMPONENTS)
if(python IN_LIST _installed_components)
  halcyra_debian_package(python python3-halcyra python
    "Python module for hosts of automation drivers"
    "The Python module halcyra.automation through which a Python host
application creates automation drivers such as the Halcyra service-terminal
driver by their ProgID and calls their methods, over the automation
runtime's C interface."
    DEPENDS python3 "libautomation1 ${_own}")
  # Plain Python: the same package for every architecture.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
endif()

# Only components something is installed in; the README goes with the driver.
set(CPACK_COMPONENTS_ALL ${_halcyra_packages} doc)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  if(NOT component IN_LIST _installed_components)
    list(REMOVE_ITEM CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

include(CPack)
