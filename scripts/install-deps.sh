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
  # the Debian package: dependencies from the linked libraries (dpkg-shlibdeps), ELF detection
  dpkg-dev file
  # runtime: HTTPS needs the system CA bundle (a minimal Debian has none)
  ca-certificates
)

# --windows: the cross build and Wine that run the Windows tests; never part of the usual set.
# The posix thread model gives the C++ standard library its threads and mutexes.
if [[ "${1:-}" == --windows ]]; then
  packages=(
    cmake ninja-build ccache
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    googletest
    wine wine64 libgnutls30
    # pugixml's source comes from Debian's source package, unpacked with dpkg-source
    dpkg-dev nlohmann-json3-dev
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

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "${p%%=*}" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

export DEBIAN_FRONTEND=noninteractive

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian builds no pugixml for mingw: the Windows build compiles Debian's own source of the
# version the Linux build links, unpacked into /usr/src/pugixml beside googletest's.
if [[ "${1:-}" == --windows && ! -f /usr/src/pugixml/src/pugixml.cpp ]]; then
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
  (cd "$work" && apt-get "${options[@]}" source -qq pugixml)
  $sudo rm -rf /usr/src/pugixml
  $sudo cp -r "$work"/pugixml-*/ /usr/src/pugixml
  rm -rf "$work" "$list"
fi
