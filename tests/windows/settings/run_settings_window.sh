#!/bin/sh
# The settings window of the Windows module, opened by a VBScript host with "ShowSettingsDlg" in
# a fresh prefix on its own X server, and worked by window_driver.exe: a new access point code
# typed and the window closed with OK reaches "GetSettings"; with Cancel the earlier value stays.
# The windows' screenshots are written as PNG into the screenshot folder.
# Usage: run_settings_window.sh <st_halcyrav41.dll> <settings_window.vbs> <window_driver.exe> <screenshot folder>
set -u
module=$1 script=$2 driver=$3 shots=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-settings.XXXXXX")
trap 'wineserver --kill >/dev/null 2>&1; rm -rf "$work"' EXIT INT TERM
fail() { echo "FAILED: $*"; exit 1; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# WINE names the loader of the module's architecture, WINE_SCRIPT_HOST that one's cscript.
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
"$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot"
mkdir -p "$work/data" "$shots"
export HALCYRA_DATA_ROOT="$(winepath -w "$work/data")"
dll=$(winepath -w "$module")
"$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"

# run <ok|cancel> <code before> <code typed> <code expected>
run() {
  mode=$1 before=$2 typed=$3 expected=$4
  mkdir -p "$work/$mode"
  "$wine" "$(winepath -w "$driver")" "$mode" "$typed" "$(winepath -w "$work/$mode")" >"$work/$mode/driver.log" 2>&1 &
  helper=$!
  report="$work/$mode/report.txt"
  out=$("$wine" "$script_host" //nologo "$(winepath -w "$script")" "$before" "$(winepath -w "$report")" 2>&1)
  wait "$helper" || fail "$mode: the window driver: $(cat "$work/$mode/driver.log")"
  printf '%s\n' "$out" | tr -d '\r' | grep -qx SETTINGS-WINDOW-DONE || fail "$mode: the script did not end: $out"
  text=$(iconv -f UTF-16 -t UTF-8 "$report" | tr -d '\r')
  printf '%s:\n%s\n' "$mode" "$text"
  printf '%s\n' "$text" | grep -qx "IsSettingsDlgExist: True" || fail "$mode: no settings window offered"
  printf '%s\n' "$text" | grep -qx "AccessPointCode: $expected" || fail "$mode: the access point code is not $expected"
  for png in "$work/$mode"/*.png; do
    [ -f "$png" ] && cp "$png" "$shots/$mode-$(basename "$png")"
  done
}
run ok 1111 4242 4242
run cancel 1111 4242 1111
"$wine" regsvr32 /s /u "$dll"
echo SETTINGS-WINDOW-PASSED
