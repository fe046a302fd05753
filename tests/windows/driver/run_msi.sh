#!/bin/sh
# The Windows Installer package of a build tree, as a Windows machine gets it: built, installed
# with msiexec in a fresh prefix of its own, a VBScript sale through the installed module
# (run_sale.sh, the class found by its ProgID as the package registered it), uninstalled, and
# the files and the class gone. Passes only on exit code 0 after every check, the sale's marker
# among them.
# Usage: run_msi.sh <build tree> <make-msi.sh> <run_sale.sh> <sale.vbs> <trust_certificate.exe>
#                   <Linux bin folder> <marker> <Program Files folder name>
# WINE names the loader of the package's architecture.
set -u
tree=$1 make=$2 sale=$3 script=$4 trust=$5 bin=$6 marker=$7 program_files=$8
wine=${WINE:-wine}
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-msi.XXXXXX")
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver --kill 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "$*"; exit 1; }

sh "$make" "$tree" "$work/halcyra.msi" || fail "the package was not built"
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || fail "no fresh prefix"
package=$(winepath -w "$work/halcyra.msi")
clsid='{87947D36-926C-4BDA-9D99-5E2AEC8483C1}'
registered() { "$wine" reg query "HKLM\\Software\\Classes\\$1" >/dev/null 2>&1; }

"$wine" msiexec /i "$package" /qn || fail "msiexec /i failed"
folder="$WINEPREFIX/drive_c/$program_files/Halcyra"
for file in st_halcyrav41.dll libvesk.dll payment.xml operators_test.xml manual/manual.md; do
  [ -f "$folder/$file" ] || fail "not installed: $program_files/Halcyra/$file"
done
ls "$folder/manual/images/"*.png >/dev/null 2>&1 || fail "the manual's images are not installed"
[ -d "$WINEPREFIX/drive_c/ProgramData/st_halcyra" ] || fail "the data folder was not made"
registered "CLSID\\$clsid\\InprocServer32" && registered oktalEq.Halcyrav41 || fail "the class is not registered"

SALE_MODULE_INSTALLED=1 sh "$sale" "$folder/st_halcyrav41.dll" "$script" "$trust" "$bin" "$marker" ||
  fail "the sale through the installed module failed"

"$wine" msiexec /x "$package" /qn || fail "msiexec /x failed"
[ -e "$folder/st_halcyrav41.dll" ] && fail "the module stayed after uninstall"
registered "CLSID\\$clsid" && fail "the class stayed registered after uninstall"
registered oktalEq.Halcyrav41 && fail "the ProgID stayed after uninstall"
echo "MSI-INSTALL-PASSED"
