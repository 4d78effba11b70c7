#!/bin/sh
# Runs a command on a virtual display of its own: on_display.sh <command> [arguments...].
# The server picks a free display number itself and reports it (-displayfd), so tests started
# side by side never race for one number as probing for a free one does.
# The server does not reset when its last client leaves: a program starting in that moment
# would find no display.
set -eu
scratch=$(mktemp -d)
server=
cleanup() {
    [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/log" &
server=$!
tries=0
until grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "on_display.sh: the virtual display did not start: $(cat "$scratch/log")" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
status=0
"$@" || status=$?
exit $status
