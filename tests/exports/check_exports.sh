#!/bin/sh
# Compares the dynamic symbols a library defines with the names its headers mark for export.
# With an umbrella header, only the headers it includes count: a name declared elsewhere is
# one that a host including the umbrella cannot call.
# usage: check_exports.sh <library> <include dir> [export macro, KORVA_EXPORT by default]
#                         [umbrella header, relative to the include dir]
set -eu
library=$1
includes=$2
macro=${3:-KORVA_EXPORT}
umbrella=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

nm -D --defined-only "$library" | awk '{print $NF}' | sort -u >"$tmp/defined"
if [ -n "$umbrella" ]; then
    # The headers the preprocessor reads for the umbrella, one per line.
    ${CC:-cc} -MM -I "$includes" "$includes/$umbrella" | tr -s ' \\\n' '\n\n\n' |
        grep '\.h$' >"$tmp/headers"
else
    find "$includes" -name '*.h' >"$tmp/headers"
fi
xargs cat <"$tmp/headers" | MACRO=$macro perl -0777 -ne '
    s{/\*.*?\*/}{}gs;
    while (/^\s*$ENV{MACRO}\b([^(;]*)/mg) {
        my @words = ($1 =~ /(\w+)/g);
        print "$words[-1]\n";
    }' | sort -u >"$tmp/declared"

status=0
if ! diff -u "$tmp/declared" "$tmp/defined" >"$tmp/diff"; then
    echo "exports of $library differ from the declared names (- declared only, + defined only):"
    grep -E '^[-+][^-+]' "$tmp/diff" || true
    status=1
fi
exit $status
