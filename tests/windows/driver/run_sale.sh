#!/bin/sh
# A sale through the Windows driver module, driven by the platform's script host against the
# Linux gateway emulator (the point set up by point_gateway.sh), the module registered with
# regsvr32, the VBScript run, the module unregistered. Passes only on exit code 0 and the script's marker.
# WINE names the loader of the module's architecture, WINE_SCRIPT_HOST that one's cscript;
# SALE_MODULE_INSTALLED=1: the module is registered already (by its installer) and stays so.
# Usage: run_sale.sh <st_halcyrav41.dll> <sale.vbs> <trust_certificate.exe> <Linux bin folder> <marker>
set -u
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
module=$1 script=$2 trust=$3 bin=$4 marker=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-sale.XXXXXX")
. "$(dirname "$0")/point_gateway.sh"
cleanup() {
  point_gateway_stop
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "$*"; [ -f "$work/emulator.log" ] && tail -n 20 "$work/emulator.log"; exit 1; }

# A data folder with Cyrillic letters, under the test's ANSI code page that has none (UTF-8
# locale: Windows-1252): the key files must still reach libvesk by names it can open.
data="$work/данные/st_halcyra"
point_gateway_start "$work" "$data" "$bin" "$trust"
export HALCYRA_DATA_ROOT="$(winepath -w "$work/данные")"
ap=$gateway_ap sd=$gateway_sd op=$gateway_op point_serial=$gateway_point_serial scrambled=$gateway_scrambled

dll=$(winepath -w "$module")
installed=${SALE_MODULE_INSTALLED:-0}
[ "$installed" = 1 ] || "$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"
report="$work/report.txt"
out=$("$wine" "$script_host" //nologo "$(winepath -w "$script")" $ap $sd $op "$scrambled" "$gateway_key_serial" \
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
