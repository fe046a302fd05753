#!/bin/sh
# The same class registered by its 32-bit and its 64-bit module, as both installers of a 64-bit
# machine do: unregistering one architecture must leave the other creatable by its ProgID, which
# both registry views share. Each way round: both registered, one unregistered, the script client
# of the other architecture run. Passes only on exit code 0 and the script's marker both times.
# Usage: run_both_views.sh <32-bit module.dll> <64-bit module.dll> <script.vbs> <marker>
set -u
module32=$(winepath -w "$1") module64=$(winepath -w "$2") script=$(winepath -w "$3") marker=$4
wine32=/usr/lib/wine/wine wine64=/usr/lib/wine/wine64
host32='C:\windows\syswow64\cscript.exe' host64='C:\windows\system32\cscript.exe'
failed=0
for kept in 64 32; do
  "$wine64" regsvr32 /s "$module64" && "$wine32" regsvr32 /s "$module32" ||
    { echo "regsvr32 failed"; exit 1; }
  if [ "$kept" = 64 ]; then
    "$wine32" regsvr32 /s /u "$module32"; loader=$wine64 host=$host64 other=$module64
  else
    "$wine64" regsvr32 /s /u "$module64"; loader=$wine32 host=$host32 other=$module32
  fi
  out=$("$loader" "$host" //nologo "$script" 2>&1); rc=$?
  "$loader" regsvr32 /s /u "$other"
  printf '%s-bit module kept:\n%s\n' "$kept" "$out"
  if [ "$rc" -ne 0 ] || ! printf '%s\n' "$out" | tr -d '\r' | tail -n 1 | grep -qx "$marker"; then
    echo "the $kept-bit module is no longer created by its ProgID (exit code $rc)"
    failed=1
  fi
done
exit "$failed"
