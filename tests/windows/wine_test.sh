#!/bin/sh
# Runs one Windows test program under the Wine loader of its architecture. Passes only on exit
# code 0 and gtest's summary of at least one passed test: a Wine that cannot start the program
# prints an error and may still exit 0.
# Usage: wine_test.sh <wine loader> <test.exe> [test arguments...]
set -u
loader=$1
shift
out=$("$loader" "$@" 2>&1); rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 0 ] || { echo "exit code $rc"; exit 1; }
printf '%s\n' "$out" | tr -d '\r' | grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' ||
  { echo "no summary of passed tests"; exit 1; }
