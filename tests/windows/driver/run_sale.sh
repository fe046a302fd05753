#!/bin/sh
# A sale through the Windows driver module, driven by the platform's script host against the
# Linux gateway emulator: the point's key made with the Linux vesk, the emulator started with
# addresses by name (the platform's HTTP client under Wine cannot reach 127.0.0.1 by number),
# its certificate made a trusted root of the prefix, the module registered with regsvr32, the
# VBScript run, the module unregistered. Passes only on exit code 0 and the script's marker.
# WINE names the loader of the module's architecture, WINE_SCRIPT_HOST that one's cscript;
# SALE_MODULE_INSTALLED=1: the module is registered already (by its installer) and stays so.
# Usage: run_sale.sh <st_halcyrav41.dll> <sale.vbs> <trust_certificate.exe> <Linux bin folder> <marker>
set -u
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
module=$1 script=$2 trust=$3 bin=$4 marker=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-sale.XXXXXX")
emulator=
cleanup() {
  [ -n "$emulator" ] && kill "$emulator" 2>/dev/null && wait "$emulator" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "$*"; [ -f "$work/emulator.log" ] && tail -n 20 "$work/emulator.log"; exit 1; }

sd=5501 ap=7701 op=42 point_serial=310001 passphrase="vbs-point $ap"
# A data folder with Cyrillic letters, under the test's ANSI code page that has none (UTF-8
# locale: Windows-1252): the key files must still reach libvesk by names it can open.
data="$work/данные/st_halcyra"
mkdir -p "$work/keys" "$data"
VBS_PASSPHRASE=$passphrase "$bin/vesk" genkey --serial $point_serial --user-id "POINT $ap" --bits 1024 \
  --secret-out "$data/secret.key" --public-out "$work/keys/point-public.key" \
  --new-passphrase-env VBS_PASSPHRASE >"$work/vesk.log" 2>&1 || fail "vesk genkey failed: $(cat "$work/vesk.log")"

"$bin/gateway-emulator" --sd $sd --ap $ap --op $op --point-public-key "$work/keys/point-public.key" \
  --host localhost --state-dir "$work/gateway" >"$work/emulator.log" 2>&1 &
emulator=$!
ready="$work/gateway/ready.json"
tries=0
until [ -s "$ready" ] && grep -q '"environment"' "$ready"; do
  kill -0 "$emulator" 2>/dev/null || fail "the emulator ended before it was ready"
  tries=$((tries + 1)); [ $tries -gt 600 ] && fail "the emulator did not get ready"
  sleep 0.1
done
field() { sed -n "s/^ *\"$1\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$ready" | head -n 1; }
cp "$(field gateway_public_key)" "$data/pubkeys.key"
for name in HALCYRA_POINT_INFO_HOST HALCYRA_TEMPLATE_HOST HALCYRA_DEMO_HOST HALCYRA_CATALOG_HOST; do
  export "$name=$(field $name)"
done
# The platform's client trusts the machine's roots, not a bundle file.
unset HALCYRA_CA_BUNDLE
export HALCYRA_DATA_ROOT="$(winepath -w "$work/данные")"
export no_proxy=localhost NO_PROXY=localhost

"$wine" "$(winepath -w "$trust")" "$(winepath -w "$(field certificate)")" || fail "the certificate was not trusted"
scrambled=$(printf '%s\n' "$passphrase" | "$bin/eqhost" scramble) || fail "eqhost scramble failed"

dll=$(winepath -w "$module")
installed=${SALE_MODULE_INSTALLED:-0}
[ "$installed" = 1 ] || "$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"
report="$work/report.txt"
out=$("$wine" "$script_host" //nologo "$(winepath -w "$script")" $ap $sd $op "$scrambled" "$(field gateway_key_serial)" \
      $point_serial "$(winepath -w "$report")" 2>&1); rc=$?
[ "$installed" = 1 ] || "$wine" regsvr32 /s /u "$dll"
printf '%s\n' "$out"
[ -f "$report" ] && text=$(iconv -f UTF-16 -t UTF-8 "$report" | tr -d '\r') || text=
printf "The customer's receipt:\n%s\n" "$text"
[ "$rc" -eq 0 ] || fail "script exit code $rc"
printf '%s\n' "$out" | tr -d '\r' | tail -n 1 | grep -qx "$marker" || fail "no marker $marker"
# Cyrillic both ways: the receipt's closing line and the payment's state as the driver words them.
printf '%s\n' "$text" | grep -qx "Спасибо!" || fail "the receipt does not end with its thanks"
printf '%s\n' "$text" | grep -qx "status: [0-9]* Платеж проведен" || fail "the payment is not reported done"
