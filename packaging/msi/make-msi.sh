#!/bin/sh
# Builds the Windows Installer package of one Windows build tree with wixl (Debian's msitools).
# Usage: make-msi.sh <build tree> <package.msi>
# The architecture is the build's own (the driver module's machine type); the manual's images
# are listed by wixl-heat, so a new image needs no edit here.
set -eu
tree=$(cd "$1" && pwd) out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
module="$tree/bin/st_halcyrav41.dll"
[ -f "$module" ] || { echo "no $module: build the Windows tree first" >&2; exit 1; }
case $(od -An -tx2 -j "$(( $(od -An -tu4 -j 60 -N4 "$module") + 4 ))" -N2 "$module" | tr -d ' ') in
  8664) arch=x64 ;;
  014c) arch=x86 ;;
  *) echo "$module: neither an x64 nor an x86 module" >&2; exit 1 ;;
esac
version=$(sed -n 's/^project(halcyra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes sources by relative names: the package's files are staged first.
mkdir -p "$work/bin"
for file in st_halcyrav41.dll libvesk.dll payment.xml operators_test.xml; do cp "$tree/bin/$file" "$work/bin/"; done
cp -r "$root/driver/resources/manual" "$work/manual"
case $out in /*) ;; *) out="$PWD/$out" ;; esac
cd "$work"
win64=no; [ "$arch" = x64 ] && win64=yes
find manual/images -type f | sort |
  wixl-heat --prefix manual/ --directory-ref MANUALDIR --var var.ManualDir --component-group ManualImages \
    --win64 >manual.wxs
wixl -a "$arch" -D Arch="$arch" -D Win64="$win64" -D Version="$version" -D BinDir=bin -D ManualDir=manual \
  -o "$out" "$here/halcyra.wxs" manual.wxs
echo "$out: $arch, $(du -k "$out" | cut -f1) KB"
