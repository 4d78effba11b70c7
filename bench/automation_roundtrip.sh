#!/bin/sh
# Automation calls run as soon as they arrive: 10,000 GetVersion calls through the client library
# to an idle korva_ole take at most 4 times as long as 10,000 round trips to a bare echo server
# on the same kind of socket (waiting for the kernel's 10 ms tick would be about 1,000 times).
#   bench/automation_roundtrip.sh [<build dir>]
set -eu
build=$(cd "${1:-out}" && pwd)
program="$build/bench/korva_automation_roundtrip"
[ -x "$program" ] || { echo "automation_roundtrip: $program not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/run.sh" <<'RUN'
set -eu
build=$1
scratch=$2
mkdir -p "$scratch/config" "$scratch/home"
mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" KORVA_CONFIG_DIR="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
# A settled user: a dialect chosen, no tip of the day.
printf '[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Spice]\nFlavor=dword:4\n[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Tips]\nShow=dword:0\n' \
    >"$scratch/config/registry.ini"
"$build/bin/korva_ole" -RegServer
# The first call starts the server; the timed ones find it idle.
"$build/bin/korvactl" GetVersion >/dev/null
"$build/bench/korva_automation_roundtrip" 10000 "$scratch"
"$build/bin/korvactl" Quit
RUN
set -- $("$(dirname "$0")/../tests/gui/on_display.sh" sh "$scratch/run.sh" "$build" "$scratch")
echo "10,000 GetVersion calls: $1 s; 10,000 echo round trips: $2 s"
awk -v calls="$1" -v echo="$2" 'BEGIN { exit !(calls <= 4 * echo) }' ||
    { echo "FAIL: more than 4 times the echo server's time" >&2; exit 1; }
echo "automation_roundtrip: within 4 times the echo server's time"
