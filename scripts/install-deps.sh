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
    # the Cryptoki header, the same on every platform
    libp11-kit-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
