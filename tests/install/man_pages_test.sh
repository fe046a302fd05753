#!/usr/bin/env bash
# man_pages_test.sh MAN_DIR PROGRAM PAGE [COMMAND_HELP]
# Every option PROGRAM's --help names (with COMMAND_HELP, every command's own --help too) must
# appear in its manual page MAN_DIR/PAGE.1. The help is read now, so options added since the
# page was written are caught.
set -euo pipefail
man_dir=$1 program=$2 page=$3 command_help=${4:-}
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -f "$man_dir/$page.1" ]] || fail "no manual page $man_dir/$page.1"
# The page's text without roff's escapes for hyphens, fonts and zero-width breaks.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g' -e 's/\\e/\\/g' "$man_dir/$page.1")

help=$("$program" --help) || fail "$program --help failed"
helps=$help
if [[ -n "$command_help" ]]; then
  # The commands are the lines of the "Commands:" block: two spaces, one or two words.
  while IFS= read -r command; do
    read -r -a words <<<"$command"
    helps+=$'\n'$("$program" "${words[@]}" --help) || fail "$program $command --help failed"
  done < <(awk '/^Commands:/ {on = 1; next} on && !/^  / {on = 0} on && match($0, /^  [a-z][a-z0-9-]*( [a-z][a-z0-9-]*)?  /) {
             s = substr($0, 3, RLENGTH - 4); sub(/ +$/, "", s); print s }' <<<"$help")
fi

options=$(grep -oE '(^|[^A-Za-z0-9_-])--?[A-Za-z][A-Za-z0-9-]*' <<<"$helps" | sed -E 's/^[^-]*//' | sort -u)
[[ -n "$options" ]] || fail "no options found in $program --help"
missing=()
while IFS= read -r option; do
  grep -qE -- "(^|[^A-Za-z0-9_-])${option}([^A-Za-z0-9_-]|\$)" <<<"$text" || missing+=("$option")
done <<<"$options"
((${#missing[@]} == 0)) || fail "$page.1 lacks ${missing[*]}"
echo "$page.1 names all $(wc -l <<<"$options") options of $program"
