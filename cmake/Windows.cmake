# The Windows build, cross-compiled with mingw-w64 (cmake/toolchain-mingw-*.cmake): libvesk.dll,
# the driver module st_halcyrav41.dll and the tests that run under Wine. Tests and tools that need
# libraries Debian does not build for mingw (OpenSSL, libcurl, libgcrypt, SoftHSM, Qt) stay in the
# Linux build; the driver speaks the platform's own interfaces instead (WinINet, the shell,
# security descriptors, named mutexes).

set(HALCYRA_CRYPTOKI_INCLUDE_DIR /usr/include/p11-kit-1 CACHE PATH
    "Folder holding p11-kit/pkcs11.h, the Cryptoki header")
# GoogleTest and pugixml from Debian's source packages, built with the cross compiler.
set(HALCYRA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(HALCYRA_PUGIXML_SOURCE /usr/src/pugixml CACHE PATH "pugixml sources")
# The Linux gateway emulator the Windows driver's tests talk to over loopback.
set(HALCYRA_GATEWAY_EMULATOR "" CACHE FILEPATH "The Linux build's gateway-emulator program")

# Windows' own headers define min and max as macros, and much of the rest unless told not to.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# Header-only and platform-neutral: Debian's copy serves the cross build as it is.
# Only its own folder is put on the include path, never the rest of the build machine's headers.
set(nlohmann_include ${CMAKE_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK /usr/include/nlohmann ${nlohmann_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

add_library(pugixml STATIC ${HALCYRA_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${HALCYRA_PUGIXML_SOURCE}/src)
add_library(pugixml::pugixml ALIAS pugixml)

include(${CMAKE_CURRENT_LIST_DIR}/WindowsManual.cmake)

# A driver folder joins the Windows build once its platform files have Windows counterparts.
set(HALCYRA_SUBDIRS
  libvesk
  platform/files platform/text platform/automation/win
  driver/support driver/log driver/host driver/device driver/terminal driver/gateway_driver driver/gateway
  driver/catalog driver/signing driver/http driver/manual driver/ui/win driver/module
  tests/windows)

# halcyra_shipped_windows_module(<target> FILE_NAME <name.dll> DESCRIPTION <text>)
# A module a Windows machine installs: its full version resource, and its debug information
# moved into <module>.debug beside it (linked by name, as gdb and the dump readers find it), so
# that what is shipped carries none. A Debug build keeps it inside.
function(halcyra_shipped_windows_module target)
  cmake_parse_arguments(ARG "" "FILE_NAME;DESCRIPTION" "" ${ARGN})
  halcyra_embed_version_record(${target}
    FILE_VERSION ${PROJECT_VERSION}.0
    STRINGS ProductVersion ${PROJECT_VERSION}
            ProductName Halcyra
            CompanyName "Halcyra driver developers"
            FileDescription "${ARG_DESCRIPTION}"
            OriginalFilename ${ARG_FILE_NAME}
            LegalCopyright "(C) Halcyra driver developers")
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --strip-unneeded
              --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      VERBATIM)
  endif()
endfunction()
