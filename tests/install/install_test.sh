#!/usr/bin/env bash
# install_test.sh BUILD_DIR CC EXTRA_CFLAGS BINDIR LIBDIR MODULEDIR SOURCE_DIR
# Installs the build into a temporary prefix and uses the product from there as an integrator
# would. Any failure ends the test with a line saying what went wrong.
set -euo pipefail
build=$1 cc=$2 extra_cflags=$3 bindir=$4 libdir=$5 moduledir=$6 here=$7

work=$(mktemp -d "${TMPDIR:-/tmp}/install-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# ---- layout
for file in \
    "$bindir/eqhost" "$bindir/gateway-emulator" "$bindir/vesk" \
    "$moduledir/st_halcyrav41.so" "$moduledir/libvesk.so" "$moduledir/payment.xml" "$moduledir/operators_test.xml" \
    "$libdir/libautomation.so" "$libdir/libvesk.so" "$libdir/pkgconfig/vesk.pc" \
    "$libdir/cmake/vesk/vesk-config.cmake" "$libdir/cmake/vesk/vesk-config-version.cmake" \
    include/vesk.h share/halcyra/sample/ru_operators.xml; do
  [[ -e "$prefix/$file" ]] || fail "not installed: $file"
done
[[ "$(readlink -f "$prefix/$libdir/libvesk.so")" == "$(readlink -f "$prefix/$moduledir/libvesk.so")" ]] ||
  fail "$libdir/libvesk.so is not the module folder's libvesk.so"

# ---- the host SDK and the versioned libraries: each library by its SONAME, the link names for
# building against them, the driver's libvesk.so a link to the versioned one
for file in \
    "$libdir/libautomation.so.1" "$libdir/libvesk.so.4" include/automation.h include/automation/variant.h \
    include/automation/activation.h "$libdir/pkgconfig/automation.pc" "$libdir/cmake/automation/automation-config.cmake" \
    "$libdir/cmake/automation/automation-config-version.cmake" lib/python3/dist-packages/halcyra/automation/__init__.py; do
  [[ -e "$prefix/$file" ]] || fail "not installed: $file"
done
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
[[ "$(soname "$prefix/$libdir/libautomation.so.1")" == libautomation.so.1 ]] || fail "libautomation's SONAME"
[[ "$(soname "$prefix/$libdir/libvesk.so.4")" == libvesk.so.4 ]] || fail "libvesk's SONAME"
[[ "$(readlink -f "$prefix/$moduledir/libvesk.so")" == "$(readlink -f "$prefix/$libdir/libvesk.so.4")" ]] ||
  fail "$moduledir/libvesk.so is not $libdir/libvesk.so.4"
readelf -d "$prefix/$moduledir/st_halcyrav41.so" | grep -q 'NEEDED.*\[libautomation.so.1\]' ||
  fail "the driver does not name libautomation.so.1"

# ---- every search path of an installed binary is relative to the binary itself
while IFS= read -r -d '' elf; do
  paths=$(readelf -d "$elf" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
  IFS=: read -r -a entries <<<"$paths"
  for entry in "${entries[@]}"; do
    [[ "$entry" == '$ORIGIN' || "$entry" == '$ORIGIN/'* ]] || fail "${elf#$prefix/} searches '$entry'"
  done
done < <(find "$prefix" -type f \( -name '*.so' -o -perm -u+x \) -print0)

# ---- a C program against the installed libvesk through pkg-config
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs vesk) || fail "pkg-config --cflags --libs vesk"
read -r -a vesk_flags <<<"$flags"
# shellcheck disable=SC2086
"$cc" $extra_cflags -o "$work/vesk_keys" "$here/vesk_keys.c" "${vesk_flags[@]}" || fail "compiling against vesk.pc"
out=$(LD_LIBRARY_PATH=$prefix/$libdir "$work/vesk_keys") || fail "vesk_keys (pkg-config build): $out"
[[ "$out" == "bits 512" ]] || fail "vesk_keys (pkg-config build) printed '$out'"

# ---- the same through find_package(vesk)
mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer C)
find_package(vesk 4 REQUIRED CONFIG)
add_executable(vesk_keys ${SOURCE})
target_link_libraries(vesk_keys PRIVATE vesk::vesk)
CMAKE
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" -DSOURCE="$here/vesk_keys.c" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$extra_cflags" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer/build" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "find_package(vesk) build"; }
out=$("$work/consumer/build/vesk_keys") || fail "vesk_keys (find_package build): $out"
[[ "$out" == "bits 512" ]] || fail "vesk_keys (find_package build) printed '$out'"

# ---- eqhost from the prefix registers the driver, creates it by its ProgID, asks its device
# information
export AUTOMATION_CLASS_REGISTRY=$work/classes.reg HALCYRA_DATA_ROOT=$work/data EQHOST_HOME=$work/eqhost
"$prefix/$bindir/eqhost" register "$prefix/$moduledir/st_halcyrav41.so" >/dev/null || fail "eqhost register"
"$prefix/$bindir/eqhost" list | grep -q "oktalEq.Halcyrav41.*$prefix/$moduledir/st_halcyrav41.so" ||
  fail "eqhost list does not show the installed module: $("$prefix/$bindir/eqhost" list)"
out=$(printf 'Init\nOpen "install-test"\nGetDeviceInfo\nClose\n' | "$prefix/$bindir/eqhost" script 2>"$work/events.log") ||
  fail "eqhost script: $out $(cat "$work/events.log")"
grep -q '^{"call":"GetDeviceInfo","ok":true,.*"oktalEq.Halcyrav41"' <<<"$out" || fail "GetDeviceInfo: $out"

# ---- the demo from the prefix: the driver loads libvesk and its resources from its own folder,
# the emulator serves the installed sample catalog
"$prefix/$bindir/eqhost" demo >"$work/demo.log" 2>&1 || { tail -40 "$work/demo.log"; fail "eqhost demo"; }
grep -q '^all [0-9]* steps done' "$work/demo.log" || { cat "$work/demo.log"; fail "eqhost demo did not finish every step"; }
echo "installed into $prefix: layout, RUNPATHs, pkg-config, find_package, eqhost and its demo all fine"
