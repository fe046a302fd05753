# The Windows build, cross-compiled with mingw-w64 (cmake/toolchain-mingw-*.cmake): libvesk.dll
# and the tests that run under Wine. Tests and tools that need libraries Debian does not build
# for mingw (OpenSSL, libgcrypt, SoftHSM) stay in the Linux build.

set(HALCYRA_CRYPTOKI_INCLUDE_DIR /usr/include/p11-kit-1 CACHE PATH
    "Folder holding p11-kit/pkcs11.h, the Cryptoki header")
# GoogleTest from Debian's source package, built with the cross compiler.
set(HALCYRA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")

# Windows' own headers define min and max as macros, and much of the rest unless told not to.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

set(HALCYRA_SUBDIRS libvesk platform/automation/win tests/windows)
