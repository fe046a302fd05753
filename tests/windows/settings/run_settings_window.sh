#!/bin/sh
# The settings windows of the Windows module, each case opened by a VBScript host with
# "ShowSettingsDlg" in one fresh prefix on its own X server and worked by window_driver.exe
# through one scenario; afterwards the host's "GetSettings" must show the case's values. With
# the Linux tools given, the device test and the terminal's initialisation run against the
# Linux gateway emulator as well. The windows' screenshots are written as PNG into the
# screenshot folder.
# WINE names the loader of the module's architecture, WINE_SCRIPT_HOST that one's cscript.
# Usage: run_settings_window.sh <st_halcyrav41.dll> <settings_window.vbs> <window_driver.exe>
#          <screenshot folder> [<Linux bin folder> <trust_certificate.exe>]
set -u
module=$1 script=$2 driver=$3 shots=$4 bin=${5:-} trust=${6:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-settings.XXXXXX")
. "$(dirname "$0")/../driver/point_gateway.sh"
cleanup() {
  point_gateway_stop
  wineserver --kill >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAILED: $*"
  [ -f "$work/point/emulator.log" ] && tail -n 20 "$work/point/emulator.log"
  exit 1
}

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
# A 64-bit prefix, as on a 64-bit Windows: the 32-bit module runs in its WoW64 half.
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || fail "wineboot"
mkdir -p "$work/data" "$shots"
export HALCYRA_DATA_ROOT="$(winepath -w "$work/data")"
dll=$(winepath -w "$module")
"$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"

# run <scenario> <settings before, Name=value;...> <lines GetSettings shows after, ;-separated>
run() {
  scenario=$1 before=$2 expected=$3
  mkdir -p "$work/$scenario"
  report="$work/$scenario/report.txt"
  "$wine" "$script_host" //nologo "$(winepath -w "$script")" "$before" "$(winepath -w "$report")" \
    >"$work/$scenario/host.log" 2>&1 &
  host=$!
  # A window the helper could not finish keeps the host waiting: the prefix's programs end.
  "$wine" "$(winepath -w "$driver")" "$scenario" "$(winepath -w "$work/$scenario")" >"$work/$scenario/driver.log" 2>&1 ||
    { wineserver --kill >/dev/null 2>&1; fail "$scenario: the window driver: $(tr -d '\r' <"$work/$scenario/driver.log")"; }
  wait "$host"
  out=$(cat "$work/$scenario/host.log")
  tr -d '\r' <"$work/$scenario/driver.log"
  printf '%s\n' "$out" | tr -d '\r' | grep -qx SETTINGS-WINDOW-DONE || fail "$scenario: the script did not end: $out"
  text=$(iconv -f UTF-16 -t UTF-8 "$report" | tr -d '\r')
  printf '%s:\n%s\n' "$scenario" "$text"
  printf '%s\n' "$text" | grep -qx "IsSettingsDlgExist: True" || fail "$scenario: no settings window offered"
  old_ifs=$IFS IFS=';'
  for line in $expected; do
    printf '%s\n' "$text" | grep -qxF "$line" || { IFS=$old_ifs; fail "$scenario: GetSettings does not show $line"; }
  done
  IFS=$old_ifs
  for png in "$work/$scenario"/*.png; do
    [ -f "$png" ] && cp "$png" "$shots/$(basename "$png")"
  done
}

# Scenario     | settings before                                | what GetSettings shows after
run ok            "AccessPointCode=1111"                           "AccessPointCode: 4242"
run cancel        "AccessPointCode=1111"                           "AccessPointCode: 1111"
run list-ok       "SubDealerCode=5501;LineLen=40;TestMode=False"   "SubDealerCode: 7788;TestMode: True;LineLen: 42"
run list-cancel   "SubDealerCode=5501;LineLen=40;TestMode=False"   "SubDealerCode: 5501;TestMode: False;LineLen: 40"
run list-defaults "AccessPointCode=1111;LineLen=40;TestMode=True"  "AccessPointCode: ;TestMode: False;LineLen: 42"

if [ -n "$bin" ]; then
  # The catalog's files wait two seconds each: the bar and the window are watched meanwhile.
  point_gateway_start "$work/point" "$work/data/st_halcyra" "$bin" "$trust" --fault "slow@catalog=2"
  run gateway "AccessPointCode=$gateway_ap;SubDealerCode=$gateway_sd;OperatorCode=$gateway_op;SecretKeyPassphrase=$gateway_scrambled;SecretKeySerial=$gateway_point_serial;OpenKeySerial=$gateway_key_serial" \
    "AccessPointCode: $gateway_ap"
fi
"$wine" regsvr32 /s /u "$dll"
echo SETTINGS-WINDOW-PASSED
