# Where `cmake --install` and the Debian package put things (GNU directories under any prefix):
#
#   bin/                        eqhost, gateway-emulator, vesk (their pages in share/man/man1/)
#   LIBDIR/                     libautomation.so.1, libvesk.so.4 (and their link names)
#   LIBDIR/halcyra/             st_halcyrav41.so, st_halcyrav41_settings.so, libvesk.so (a link
#                               to ../libvesk.so.4), payment.xml, operators_test.xml
#   LIBDIR/pkgconfig/           vesk.pc, automation.pc; LIBDIR/cmake/{vesk,automation}/
#   include/                    vesk.h, automation.h, automation/ (the runtime's C++ headers)
#   lib/python3/dist-packages/  halcyra/automation (the Python module)
#   share/halcyra/sample/       the sample catalog of gateway-emulator and eqhost demo
#
# The driver loads libvesk.so and reads its resources from its own folder, so those stay
# together. Every installed binary finds the others through a RUNPATH relative to $ORIGIN, and
# the programs find the module folder and the sample catalog by the relative paths below, so an
# installation can be moved as a whole.
include(GNUInstallDirs)

set(HALCYRA_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/halcyra)
set(HALCYRA_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/halcyra)

function(_halcyra_relative out from to)
  foreach(var from to)
    if(NOT IS_ABSOLUTE "${${var}}")
      set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
    endif()
  endforeach()
  file(RELATIVE_PATH path "${from}" "${to}")
  string(REGEX REPLACE "/$" "" path "${path}")
  if(path STREQUAL "")
    set(path ".")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

_halcyra_relative(HALCYRA_BIN_TO_MODULEDIR ${CMAKE_INSTALL_BINDIR} ${HALCYRA_INSTALL_MODULEDIR})
_halcyra_relative(HALCYRA_BIN_TO_LIBDIR ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
_halcyra_relative(HALCYRA_BIN_TO_SHAREDIR ${CMAKE_INSTALL_BINDIR} ${HALCYRA_INSTALL_SHAREDIR})
_halcyra_relative(HALCYRA_MODULE_TO_LIBDIR ${HALCYRA_INSTALL_MODULEDIR} ${CMAKE_INSTALL_LIBDIR})
