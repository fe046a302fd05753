#!/bin/sh
# The manual from the settings window's additional-actions menu, in a fresh prefix on its own X
# server: the settings window opened by a VBScript host with "ShowSettingsDlg" and worked by
# manual_driver.exe. With the browser's HTML engine (Wine's, without its Gecko: the page stays
# blank, but the control is made and embedded) the viewer window shows the browser control;
# without the engine the page goes to the default application of HTML files (the driver program
# here, which keeps it) with a message saying so, or, while there is no such application, an
# error box names the page. The page holds the manual's rendered heading and the renderer's
# folder is gone afterwards. The screenshots go into the screenshot folder.
# Usage: run_manual_window.sh <st_halcyrav41.dll> <settings_window.vbs> <manual_driver.exe> <screenshot folder>
set -u
module=$1 script=$2 driver=$3 shots=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-manual.XXXXXX")
trap 'wineserver --kill >/dev/null 2>&1; rm -rf "$work"' EXIT INT TERM
fail() { echo "FAILED: $*"; exit 1; }
heading='<h1>Драйвер платёжного шлюза Halcyra: руководство по настройке</h1>'

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
"$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot"
mkdir -p "$work/data" "$work/engine" "$work/no-application" "$work/no-engine" "$shots"
export HALCYRA_DATA_ROOT="$(winepath -w "$work/data")"
dll=$(winepath -w "$module")
driver_exe=$(winepath -w "$driver")
"$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"

# run <case> <DLL overrides>: the report of manual_driver in $work/<case>/manual.txt
run() {
  case=$1 overrides=$2
  WINEDLLOVERRIDES=$overrides "$wine" "$driver_exe" "$(winepath -w "$work/$case")" >"$work/$case/driver.log" 2>&1 &
  helper=$!
  out=$(WINEDLLOVERRIDES=$overrides "$wine" "$script_host" //nologo "$(winepath -w "$script")" "AccessPointCode=1111" \
        "$(winepath -w "$work/$case/report.txt")" 2>&1)
  wait "$helper" || fail "$case: the manual driver: $(cat "$work/$case/driver.log")"
  printf '%s\n' "$out" | tr -d '\r' | grep -qx SETTINGS-WINDOW-DONE || fail "$case: the script did not end: $out"
  printf '%s:\n%s\n' "$case" "$(cat "$work/$case/manual.txt")"
  grep -qx "renderer folders left: 0" "$work/$case/manual.txt" || fail "$case: the renderer's folder remained"
  for png in "$work/$case"/*.png; do
    [ -f "$png" ] && cp "$png" "$shots/$(basename "$png")"
  done
}

run engine "mscoree="
grep -qx "window: Справка" "$work/engine/manual.txt" || fail "engine: no viewer window"
grep -q "^controls: .*Shell Embedding" "$work/engine/manual.txt" || fail "engine: no browser control in the viewer"
grep -qF "$heading" "$work/engine/shown-page.html" || fail "engine: the page shown lacks the manual's heading"

# A fresh prefix without the engine has no application for HTML pages either: an error box.
run no-application "mscoree,mshtml="
grep -qx "window: Ошибка" "$work/no-application/manual.txt" || fail "no application: no error box"
grep -q "Не удалось открыть справку программой по умолчанию" "$work/no-application/manual.txt" ||
  fail "no application: not the error"

# The default application of HTML pages: the driver program, which keeps the page.
"$wine" reg add 'HKCR\.html' /ve /d HalcyraTestPage /f >/dev/null 2>&1 || fail "reg add .html"
"$wine" reg add 'HKCR\HalcyraTestPage\shell\open\command' /ve /f \
  /d "\"$driver_exe\" opened \"%1\" \"$(winepath -w "$work/no-engine")\"" >/dev/null 2>&1 || fail "reg add command"
run no-engine "mscoree,mshtml="
grep -qx "window: Информация" "$work/no-engine/manual.txt" || fail "no engine: no message"
grep -q "справка открыта программой по умолчанию" "$work/no-engine/manual.txt" || fail "no engine: not the message"
grep -qF "$heading" "$work/no-engine/opened-page.html" || fail "no engine: the page opened lacks the manual's heading"

"$wine" regsvr32 /s /u "$dll"
echo MANUAL-WINDOW-PASSED
