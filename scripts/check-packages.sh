#!/usr/bin/env bash
# check-packages.sh DEB...
# Each package passes lintian (no errors, no warnings: an accepted one is overridden in
# packaging/debian/PACKAGE.lintian-overrides with its reason), and every ELF file it installs
# passes hardening-check.
set -euo pipefail
status=0
for deb in "$@"; do
  name=$(dpkg-deb -f "$deb" Package)
  failed=0
  out=$(lintian --fail-on error,warning "$deb" 2>&1) || failed=1
  # (lintian's remark that it runs as root is no finding about the package)
  out=$(grep -v '^running with root privileges' <<<"$out" || true)
  if ((failed)); then
    echo "lintian $name:"; echo "$out"; status=1
  elif [[ -n "$out" ]]; then
    echo "lintian $name (information only):"; echo "$out"
  fi
  tree=$(mktemp -d)
  dpkg-deb -x "$deb" "$tree"
  while IFS= read -r -d '' file; do
    if file -b "$file" | grep -q '^ELF'; then
      # The features Debian 12's dpkg-buildflags turns on (hardening=+all): fortified functions,
      # stack protector, RELRO, immediate binding, PIE for programs. Its toolchain marks no
      # binary for control-flow protection (the C runtime's start files carry no such note), so
      # that check could only fail.
      # vesk and the settings module are built with the same flags, but every call they make to
      # a fortifiable function (memcpy, memset, memmove, read, realpath) has a size known only at
      # run time, so none is turned into its checked form and hardening-check finds "only
      # unprotected functions".
      options=(--nocfprotection)
      case "$(basename "$file")" in
        vesk | st_halcyrav41_settings.so) options+=(--nofortify) ;;
      esac
      if ! hardening-check "${options[@]}" --quiet "$file" >/dev/null 2>&1; then
        hardening-check "${options[@]}" "$file" || true
        status=1
      fi
    fi
  done < <(find "$tree" -type f -print0)
  rm -rf "$tree"
done
exit $status
