#!/usr/bin/env bash
# examples_test.sh BUILD_DIR CC CXX EXTRA_FLAGS BINDIR LIBDIR MODULEDIR PYTHONDIR EXAMPLES_DIR
# Installs the build into a temporary prefix, builds the examples against the installed SDK
# (pkg-config for C and C++, find_package(automation) for C++ as well), and runs each against
# gateway-emulator: every one must sell a service and print its receipt.
set -euo pipefail
build=$1 cc=$2 cxx=$3 extra_flags=$4 bindir=$5 libdir=$6 moduledir=$7 pythondir=$8 examples=$9

work=$(mktemp -d "${TMPDIR:-/tmp}/sdk-examples-XXXXXX")
emulator=0
cleanup() {
  if ((emulator > 0)); then kill "$emulator" 2>/dev/null || true; wait "$emulator" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# ---- the examples against the installed SDK only
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs automation)" || fail "pkg-config automation"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $extra_flags -o "$work/host_c" "$examples/host.c" "${flags[@]}" ||
  fail "compiling host.c against automation.pc"
# shellcheck disable=SC2086
"$cxx" -std=c++20 -Wall -Wextra -Werror $extra_flags -o "$work/host_cpp" "$examples/host.cpp" "${flags[@]}" ||
  fail "compiling host.cpp against automation.pc"
cmake -S "$examples" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_FLAGS="$extra_flags" -DCMAKE_C_FLAGS="$extra_flags" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake-build" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "find_package(automation) build"; }

# ---- a point, its keys and the emulator, as a till would have them
export HALCYRA_DATA_ROOT=$work/data AUTOMATION_CLASS_REGISTRY=$work/classes.reg
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
data=$HALCYRA_DATA_ROOT/st_halcyra
mkdir -p "$data" "$work/keys"
export EXAMPLE_PASSPHRASE="пример-точка 7701"
"$prefix/$bindir/vesk" genkey --serial 310001 --user-id "POINT 7701" --bits 1024 --secret-out "$data/secret.key" \
  --public-out "$work/keys/point.key" --new-passphrase-env EXAMPLE_PASSPHRASE >"$work/vesk.log" 2>&1 ||
  { cat "$work/vesk.log"; fail "vesk genkey"; }
"$prefix/$bindir/gateway-emulator" --sd 5501 --ap 7701 --op 42 --point-public-key "$work/keys/point.key" \
  --state-dir "$work/gateway" >"$work/emulator.log" 2>&1 &
emulator=$!
for _ in $(seq 600); do
  [[ -s "$work/gateway/ready.json" ]] && /usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1]))' \
    "$work/gateway/ready.json" 2>/dev/null && break
  kill -0 "$emulator" 2>/dev/null || { cat "$work/emulator.log"; fail "the emulator ended"; }
  sleep 0.1
done
ready=$work/gateway/ready.json
[[ -s "$ready" ]] || fail "the emulator did not get ready"
eval "$(/usr/bin/python3 -c '
import json, shlex, sys
ready = json.load(open(sys.argv[1]))
for name, value in ready["environment"].items():
    print("export %s=%s" % (name, shlex.quote(value)))
print("gateway_key=%d gateway_public=%s" % (ready["gateway_key_serial"], shlex.quote(ready["gateway_public_key"])))
' "$ready")"
cp "$gateway_public" "$data/pubkeys.key"
"$prefix/$bindir/eqhost" register "$prefix/$moduledir/st_halcyrav41.so" >/dev/null || fail "eqhost register"
scrambled=$(printf '%s\n' "$EXAMPLE_PASSPHRASE" | "$prefix/$bindir/eqhost" scramble) || fail "eqhost scramble"
unset EXAMPLE_PASSPHRASE
settings=(7701 5501 42 "$scrambled" "$gateway_key" 310001)

# ---- each example sells a service and prints the receipt
run() {
  local name=$1; shift
  local out
  out=$(cd "$work" && LD_LIBRARY_PATH=$prefix/$libdir "$@" "${settings[@]}" 2>&1) || { echo "$out"; fail "$name"; }
  grep -q '^session [0-9]' <<<"$out" || { echo "$out"; fail "$name printed no session"; }
  grep -q 'Сумма к зачислению: 100' <<<"$out" || { echo "$out"; fail "$name printed no receipt"; }
  echo "---- $name"
  echo "$out"
}
run "Python example" env LD_PRELOAD="${SDK_PYTHON_PRELOAD:-}" PYTHONPATH="$prefix/$pythondir" /usr/bin/python3 -B "$examples/host.py"
run "C++ example" "$work/host_cpp"
run "C++ example (find_package)" "$work/cmake-build/host_cpp"
run "C example" "$work/host_c"
echo "the examples built against $prefix and sold against the emulator"
