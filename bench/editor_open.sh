#!/bin/sh
# The kernel's log lexer keeps up with the control's own: opening a 1,000,000-line log and
# showing its end takes at most twice as long as the same bytes named as C.
#   bench/editor_open.sh [<build dir>]
set -eu
build=${1:-out}
program="$build/bench/korva_editor_open"
[ -x "$program" ] || { echo "editor_open: $program not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
set -- $("$(dirname "$0")/../tests/gui/on_display.sh" "$program" "$scratch")
echo "log lexer: $1 s, C lexer: $2 s"
awk -v kernel="$1" -v control="$2" 'BEGIN { exit !(kernel <= 2 * control) }' || { echo "FAIL: more than twice the C lexer's time" >&2; exit 1; }
echo "editor_open: within twice the C lexer's time"
