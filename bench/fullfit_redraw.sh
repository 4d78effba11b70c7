#!/bin/sh
# Full Fit reads every sample once more than a redraw does: on a window holding a trace of
# 1,000,000 points it takes at most twice as long as Horizontal Fit, which only redraws it.
# Each command word is timed by Tcl inside the running kernel, best of three.
#   bench/fullfit_redraw.sh [<build dir>]
set -eu
build=${1:-out}
korva="$build/bin/korva"
[ -x "$korva" ] || { echo "fullfit_redraw: $korva not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" KORVA_CONFIG_DIR="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
cat > "$scratch/config/registry.ini" <<'INI'
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Spice]
Flavor=dword:4
[HKEY_CURRENT_USER\Software\Tarsel\Korva 5.5\Tips]
Show=dword:0
INI
# About a million time steps: a 10 MHz sine over 12.5 ms.
cat > "$scratch/big.cir" <<'CIR'
* A fast sine, every time step a row
V1 out 0 SIN(0 1 10MEG)
R1 out 0 1k
.TRAN 5n 12.5m
.TRACE TRAN V(OUT) Min=-1 Max=1
.END
CIR
cat > "$scratch/config/korva.tcl" <<'TCL'
proc best {word} {
    set least {}
    for {set i 0} {$i < 3} {incr i} {
        set t [lindex [time {KORVA_RunMenuCommand $word}] 0]
        if {$least eq {} || $t < $least} { set least $t }
    }
    return $least
}
after 300 {
    KORVA_RunMenuCommand transientrun
    set file [open [file join $env(KORVA_CONFIG_DIR) times] w]
    puts $file "[best fullfit] [best vfit]"
    close $file
    after 100 exit
}
TCL
"$(dirname "$0")/../tests/gui/on_display.sh" "$korva" --no-logo "$scratch/big.cir" >"$scratch/out" 2>&1 || true
[ -s "$scratch/config/times" ] || { echo "fullfit_redraw: no times: $(cat "$scratch/out")" >&2; exit 1; }
set -- $(cat "$scratch/config/times")
echo "Full Fit: $1 us, Horizontal Fit (redraw): $2 us"
awk -v fit="$1" -v redraw="$2" 'BEGIN { exit !(fit <= 2 * redraw) }' ||
    { echo "FAIL: Full Fit takes more than twice a redraw" >&2; exit 1; }
echo "fullfit_redraw: within twice a redraw"
