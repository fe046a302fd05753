#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs the demo with. Installed without
# recommended packages, as on a minimal machine: whatever is needed is named here.
# Skips what is already installed; refreshes the package lists only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ ccache
  # libraries
  qt6-base-dev libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libmarkdown2-dev libzip-dev libacl1-dev libp11-kit-dev libcpp-httplib-dev
  # eqhost shell: line editing and history
  libedit-dev
  # Qt's own texts in Russian: the settings window's file and folder dialogs
  qt6-translations-l10n
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev libgcrypt20-dev nettle-dev libgmp-dev softhsm2
  # xvfb-run (screenshots) needs xauth, only recommended by xvfb
  xvfb xauth
  # valgrind: the constant-time check and the instruction budgets of the HTTP parser tests
  # screenshots and the offscreen windows of the tests: a font with Cyrillic
  fonts-dejavu-core
  clang libclang-rt-14-dev valgrind
  # the one source style, checked by the format test and applied by ./run format
  clang-format
  # the Debian package: dependencies from the linked libraries (dpkg-shlibdeps), ELF detection
  dpkg-dev file
  # the manual pages, made from each program's --help
  help2man
  # runtime: HTTPS needs the system CA bundle (a minimal Debian has none)
  ca-certificates
)

# --package: what ./run package checks the packages with (lintian; hardening-check comes with
# devscripts).
if [[ "${1:-}" == --package ]]; then
  packages=(lintian devscripts)
fi

# --windows: the cross build and Wine that run the Windows tests; never part of the usual set.
# The posix thread model gives the C++ standard library its threads and mutexes.
if [[ "${1:-}" == --windows ]]; then
  packages=(
    cmake ninja-build ccache
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    googletest
    wine wine64 libgnutls30
    # wixl builds the MSI packages
    wixl
    # pugixml's, libzip's and discount's sources come from Debian's source packages, unpacked
    # with dpkg-source; zlib for mingw is Debian's own, and discount's tag table is made by the
    # build machine's compiler
    dpkg-dev nlohmann-json3-dev libz-mingw-w64-dev gcc
    # the Cryptoki header, the same on every platform
    libp11-kit-dev
  )
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

# --bench32: a real 32-bit build of libvesk's benchmark beside Debian's i386 OpenSSL; never part
# of the usual set. Each i386 twin is pinned to the installed amd64 version: multiarch packages of
# one source must match.
if [[ "${1:-}" == --bench32 ]]; then
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  ssl_version=$(dpkg-query -W -f='${Version}' libssl-dev)
  packages=(gcc-multilib g++-multilib "libssl-dev:i386=$ssl_version" "libssl3:i386=$ssl_version")
fi

# The machine's own architecture unless a name asks for another: an installed i386 twin (the
# 32-bit Wine's) is not the native package.
native=$(dpkg --print-architecture)
missing=()
for p in "${packages[@]}"; do
  name=${p%%=*}
  arch=$native
  [[ "$name" == *:* ]] && arch=${name##*:}
  dpkg-query -W -f='${Status} ${Architecture}\n' "$name" 2>/dev/null |
    grep -Eqx "install ok installed ($arch|all)" || missing+=("$p")
done

export DEBIAN_FRONTEND=noninteractive

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The 32-bit Wine loader runs the i686 DLL and its tests. Its i386 libraries are multiarch twins
# of installed amd64 ones: each is pinned to the amd64 version, so the install never upgrades
# (or downgrades) anything the Linux build uses.
install_wine32() {
  local wine_version pins=() moved=() line name arch sizes
  wine_version=$(dpkg-query -W -f='${Version}' wine64)
  if [[ $(dpkg-query -W -f='${Status} ${Version}' wine32:i386 2>/dev/null || true) == \
        "install ok installed $wine_version" ]]; then
    return
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  pins=("wine32:i386=$wine_version" "libwine:i386=$wine_version")
  # Every i386 package the install would bring whose amd64 twin is installed gets its version.
  # A twin whose installed version the archive no longer carries cannot be pinned: apt moves
  # both to the archive's version (named below).
  local -A installed=() offered=()
  local names=() version
  while read -r name version; do installed[$name]=$version; done < <(
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' |
    awk '$1 == "ii" && $2 ~ /:amd64$/ { sub(/:amd64$/, "", $2); print $2, $3 }')
  while read -r line; do
    name=${line%%:*}; arch=${line#*:}
    [[ $arch == i386 && -n ${installed[$name]:-} ]] && names+=("$name")
  done < <(apt-get install -s --no-install-recommends "${pins[@]}" 2>/dev/null |
           awk '$1 == "Inst" { print $2 }')
  if ((${#names[@]} > 0)); then
    while read -r line; do offered[$line]=1; done < <(
      apt-cache madison "${names[@]/%/:i386}" | awk -F'|' '{ gsub(/ /, "", $1); gsub(/ /, "", $2); print $1 "=" $2 }')
  fi
  for name in "${names[@]}"; do
    if [[ -n ${offered[$name:i386=${installed[$name]}]:-} ]]; then
      pins+=("$name:i386=${installed[$name]}")
    else
      moved+=("$name")
    fi
  done
  sizes=$(apt-get install --assume-no --no-install-recommends "${pins[@]}" 2>/dev/null |
          grep -E 'upgraded|Need to get|additional disk space' || true)
  echo "Installing the 32-bit Wine loader, i386 twins pinned to the amd64 versions:"
  echo "${pins[*]}" | fold -s -w 100 | sed 's/^/  /'
  if ((${#moved[@]} > 0)); then
    echo "  not in the archive at the installed version, amd64 and i386 both upgraded: ${moved[*]}"
  fi
  echo "$sizes" | sed 's/^/  /'
  $sudo apt-get install -y -qq --no-install-recommends "${pins[@]}"
}
[[ "${1:-}" == --windows ]] && install_wine32

# Debian builds no pugixml, libzip or discount for mingw: the Windows build compiles Debian's own
# sources of the versions the Linux build links, unpacked into /usr/src beside googletest's.
sources=()
if [[ "${1:-}" == --windows ]]; then
  [[ -f /usr/src/pugixml/src/pugixml.cpp ]] || sources+=(pugixml)
  [[ -f /usr/src/libzip/lib/zip.h ]] || sources+=(libzip)
  [[ -f /usr/src/discount/mkdio.h.in ]] || sources+=(discount)
fi
if ((${#sources[@]} > 0)); then
  list=$(mktemp -d)
  cat >"$list/deb-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  options=(-o Dir::Etc::sourcelist="$list/deb-src.sources" -o Dir::Etc::sourceparts=-
           -o APT::Get::List-Cleanup=0)
  $sudo apt-get "${options[@]}" update -qq
  work=$(mktemp -d)
  for source in "${sources[@]}"; do
    (cd "$work" && apt-get "${options[@]}" source -qq "$source")
    $sudo rm -rf "/usr/src/$source"
    $sudo cp -r "$work/$source"-*/ "/usr/src/$source"
  done
  rm -rf "$work" "$list"
fi
