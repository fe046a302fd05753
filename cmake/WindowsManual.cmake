# The Markdown processor and the zip reader of the manual viewer, for mingw-w64: the same
# versions the Linux build links (discount and libzip), compiled from Debian's own source
# packages, which scripts/install-deps.sh --windows unpacks into /usr/src as it does pugixml's.
# Debian builds neither for mingw, but both fit as they are: zlib for mingw is Debian's own
# (libz-mingw-w64-dev), and a zip reader of our own would only repeat libzip.
#
# libzip comes with a CMake build that cross-compiles cleanly: it is built as a project of its
# own with this toolchain (static, no encryption, no bzip2 or xz: the manual is deflated).
# discount's builds (its configure script, its contributed CMake file) write into their source
# folder and run a program they have just compiled; here its library sources are compiled
# directly, with the configuration Debian's package gives it, and its generated tag table made
# by the build machine's own compiler.

set(HALCYRA_LIBZIP_SOURCE /usr/src/libzip CACHE PATH "libzip sources")
set(HALCYRA_DISCOUNT_SOURCE /usr/src/discount CACHE PATH "discount sources")

find_package(ZLIB REQUIRED)

include(ExternalProject)
set(libzip_prefix ${CMAKE_BINARY_DIR}/third-party/libzip)
set(libzip_library ${libzip_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}zip${CMAKE_STATIC_LIBRARY_SUFFIX})
ExternalProject_Add(libzip_build
  SOURCE_DIR ${HALCYRA_LIBZIP_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/third-party/libzip-build
  INSTALL_DIR ${libzip_prefix}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DBUILD_SHARED_LIBS=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  BUILD_BYPRODUCTS ${libzip_library})
file(MAKE_DIRECTORY ${libzip_prefix}/include)
add_library(halcyra_libzip STATIC IMPORTED GLOBAL)
set_target_properties(halcyra_libzip PROPERTIES
  IMPORTED_LOCATION ${libzip_library}
  INTERFACE_INCLUDE_DIRECTORIES ${libzip_prefix}/include
  INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
  INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;advapi32;bcrypt")
add_dependencies(halcyra_libzip libzip_build)
add_library(libzip::zip ALIAS halcyra_libzip)

# discount: what its configure script writes for Debian's options (--with-id-anchor,
# --with-github-tags, --with-fenced-code, --with-dl=both, --github-checkbox, --debian-glitch),
# with the C library of mingw.
set(discount_generated ${CMAKE_BINARY_DIR}/third-party/discount)
file(MAKE_DIRECTORY ${discount_generated})
file(WRITE ${discount_generated}/config.h.new [=[
/* discount's configuration for mingw-w64, as its configure script makes it for Debian. */
#ifndef __AC_MARKDOWN_D
#define __AC_MARKDOWN_D 1
#define THEME_CF MKD_DLEXTRA|MKD_FENCEDCODE
#define DEBIAN_GLITCH 1
#define DESTRUCTOR __attribute__((__destructor__))
#define HAVE_INTTYPES_H 1
#define DWORD uint32_t
#define WORD uint16_t
#define BYTE uint8_t
#define HAVE_STDLIB_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_STAT 1
#define HAVE_MEMSET 1
#define INITRNG(x) srand((unsigned int)x)
#define COINTOSS() (rand()&1)
#define HAVE_STRCASECMP 1
#define HAVE_STRNCASECMP 1
#define TABSTOP 4
#define GITHUB_CHECKBOX 1
#define HAVE_MALLOC_H 1
#endif
]=])
file(COPY_FILE ${discount_generated}/config.h.new ${discount_generated}/config.h ONLY_IF_DIFFERENT)
set(SCALAR_HEADER_INCLUDE "#include <inttypes.h>")
set(DWORD uint32_t)
set(TABSTOP 4)
configure_file(${HALCYRA_DISCOUNT_SOURCE}/mkdio.h.in ${discount_generated}/mkdio.h @ONLY)
configure_file(${HALCYRA_DISCOUNT_SOURCE}/version.c.in ${discount_generated}/version.c @ONLY)
file(READ ${HALCYRA_DISCOUNT_SOURCE}/VERSION discount_version)
string(STRIP "${discount_version}" discount_version)

# The table of block tags, printed by a program of the build machine.
find_program(HALCYRA_BUILD_CC NAMES cc gcc REQUIRED)
add_custom_command(OUTPUT ${discount_generated}/blocktags
  COMMAND ${HALCYRA_BUILD_CC} -w -I${discount_generated} -o ${discount_generated}/mktags
          ${HALCYRA_DISCOUNT_SOURCE}/mktags.c
  COMMAND sh -c "'${discount_generated}/mktags' > '${discount_generated}/blocktags'"
  DEPENDS ${HALCYRA_DISCOUNT_SOURCE}/mktags.c ${discount_generated}/config.h
  VERBATIM)

set(discount_sources mkdio.c markdown.c dumptree.c generate.c resource.c docheader.c toc.c css.c xml.c Csio.c
                     xmlpage.c basename.c emmatch.c github_flavoured.c setup.c tags.c html5.c flags.c)
list(TRANSFORM discount_sources PREPEND ${HALCYRA_DISCOUNT_SOURCE}/)
add_library(discount STATIC ${discount_sources} ${discount_generated}/version.c ${discount_generated}/blocktags)
set_source_files_properties(${HALCYRA_DISCOUNT_SOURCE}/tags.c PROPERTIES OBJECT_DEPENDS ${discount_generated}/blocktags)
target_include_directories(discount PRIVATE ${discount_generated} ${HALCYRA_DISCOUNT_SOURCE})
target_include_directories(discount SYSTEM INTERFACE ${discount_generated})
target_compile_definitions(discount PRIVATE BRANCH="" VERSION="${discount_version}")
# Another project's code, built as its makers build it: its warnings are theirs.
target_compile_options(discount PRIVATE -w)
add_library(discount::libmarkdown ALIAS discount)
