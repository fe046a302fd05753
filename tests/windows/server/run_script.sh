#!/bin/sh
# Registers a server module with the platform's regsvr32, runs a VBScript client under the
# platform's script host, unregisters. Passes only on exit code 0 and the script's marker line.
# WINE names the loader of the module's architecture, WINE_SCRIPT_HOST that one's cscript.
# Usage: run_script.sh <module.dll> <script.vbs> <marker>
set -u
wine=${WINE:-wine} script_host=${WINE_SCRIPT_HOST:-cscript}
module=$(winepath -w "$1") script=$(winepath -w "$2") marker=$3
"$wine" regsvr32 /s "$module" || { echo "regsvr32 failed"; exit 1; }
out=$("$wine" "$script_host" //nologo "$script" 2>&1); rc=$?
"$wine" regsvr32 /s /u "$module"
printf '%s\n' "$out"
[ "$rc" -eq 0 ] || { echo "script exit code $rc"; exit 1; }
printf '%s\n' "$out" | tr -d '\r' | tail -n 1 | grep -qx "$marker" || { echo "no marker $marker"; exit 1; }
