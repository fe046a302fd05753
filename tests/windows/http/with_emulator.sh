#!/bin/sh
# Runs a Windows test program under Wine beside the Linux gateway emulator: the emulator on free
# loopback ports with its state in a temporary folder, its ports and certificate handed to the
# test in the environment, its certificate made a trusted root of the prefix, stopped whichever
# way the test ends. WINE names the loader of the test's architecture.
# Usage: with_emulator.sh <gateway-emulator> <point-public-key> <trust_certificate.exe> <test.exe> [test arguments...]
set -u
wine=${WINE:-wine}
emulator=$1 point_key=$2 trust=$3 program=$4
shift 4
state=$(mktemp -d "${TMPDIR:-/tmp}/win-http-test.XXXXXX") || exit 1
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
"$emulator" --sd 1 --ap 2 --op 3 --point-public-key "$point_key" --key-bits 512 \
  --state-dir "$state/emulator" >"$state/stdout.txt" 2>"$state/stderr.txt" &
pid=$!
tries=0
while [ ! -s "$state/emulator/ready.json" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the gateway emulator did not get ready:"; cat "$state/stderr.txt"; exit 1
  fi
  sleep 0.1
done
port() { sed -n "s/^ *\"$1\": *\([0-9]*\),*$/\1/p" "$state/emulator/ready.json"; }
HALCYRA_TEST_HTTPS_PORT=$(port https_port)
HALCYRA_TEST_HTTP_PORT=$(port http_port)
HALCYRA_TEST_CERTIFICATE=$(winepath -w "$state/emulator/certificate.pem")
HALCYRA_TEST_FOLDER=$(winepath -w "$state")
export HALCYRA_TEST_HTTPS_PORT HALCYRA_TEST_HTTP_PORT HALCYRA_TEST_CERTIFICATE HALCYRA_TEST_FOLDER
"$wine" "$(winepath -w "$trust")" "$HALCYRA_TEST_CERTIFICATE" || { echo "the certificate was not trusted"; exit 1; }
sh "$(dirname "$0")/../wine_test.sh" "$wine" "$program" "$@"
