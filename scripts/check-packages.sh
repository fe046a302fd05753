#!/usr/bin/env bash
# check-packages.sh DEB...
# Each package passes lintian (no errors, no warnings: an accepted one is overridden in
# packaging/debian/PACKAGE.lintian-overrides with its reason), and every ELF file it installs
# passes hardening-check.
set -euo pipefail
status=0
for deb in "$@"; do
  name=$(dpkg-deb -f "$deb" Package)
  if ! out=$(lintian --fail-on error,warning --suppress-tags-from-file /dev/null "$deb" 2>&1); then
    echo "lintian $name:"; echo "$out"; status=1
  elif [[ -n "$out" ]]; then
    echo "lintian $name (information only):"; echo "$out"
  fi
  tree=$(mktemp -d)
  dpkg-deb -x "$deb" "$tree"
  while IFS= read -r -d '' file; do
    if file -b "$file" | grep -q '^ELF'; then
      # Programs are checked for PIE too; a module is position-independent by being one.
      hardening-check --quiet "$file" >/dev/null 2>&1 || { hardening-check "$file"; status=1; }
    fi
  done < <(find "$tree" -type f -print0)
  rm -rf "$tree"
done
exit $status
