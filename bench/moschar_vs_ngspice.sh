#!/bin/sh
# The MOS characteristics of a level-1 NMOS (VTO 0.7, KP 100u, LAMBDA 0.02, W/L 10u/1u) built
# with the dialog's defaults and dumped in text format (Dump in Text Format...), against
# ngspice's .DC of the same card: the drain current at each VGS of the curves (1, 1.5, 2, 2.5
# and 3 V) over VDS 0 to 3 V agrees within a thousandth of the largest current. Drives korva on
# a virtual display as the GUI tests do; skips without ngspice, Xvfb or xdotool.
#   bench/moschar_vs_ngspice.sh [<build dir>]
set -eu
build=${1:-out}
korva="$build/bin/korva"
[ -x "$korva" ] || { echo "moschar_vs_ngspice: $korva not built" >&2; exit 1; }
for tool in ngspice Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "moschar_vs_ngspice: skipped ($tool is not installed)"; exit 0; }
done
gui="$(cd "$(dirname "$0")/../tests/gui" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
card='.MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02'

# Ours: the curves' text dump, on a display of its own.
cat >"$dir/drive.sh" <<DRIVE
#!/bin/sh
set -eu
korva="$korva"
dir="$dir/user"
. "$gui/user.sh"
new_user "\$dir"
settled_registry >"\$dir/config/registry.ini"
printf '%s\n' '* level-1 NMOS with a drain load' 'VDD DD 0 5' 'RD DD D 1k' 'VG G 0 2' \
    'M1 D G 0 0 NM W=10u L=1u' '$card' '.END' >"\$dir/nmos.cir"
pid=
trap 'kill \$pid 2>/dev/null || true' EXIT
start nmos.cir
mos_dump "$dir/curves.dat"
quit
DRIVE
chmod +x "$dir/drive.sh"
"$gui/on_display.sh" "$dir/drive.sh" || { echo "FAIL: no dump of the MOS characteristics" >&2; exit 1; }

# Theirs: one .DC sweep of VDS per VGS.
. "$gui/user.sh"
run=0
worst=0
for vgs in 1 1.5 2 2.5 3; do
    run=$((run + 1))
    printf '%s\n' '* level-1 NMOS' 'VD D 0 0' "VG G 0 $vgs" 'M1 D G 0 0 NM W=10u L=1u' "$card" \
        '.control' 'set numdgt=10' 'dc VD 0 3 0.05' 'print -i(VD)' '.endc' '.end' >"$dir/deck.cir"
    ngspice -b "$dir/deck.cir" 2>/dev/null |
        awk -F '\t' '$1 ~ /^[0-9]+$/ && NF >= 3 { print $2 + 0, $3 + 0 }' >"$dir/theirs"
    dumped_ids "$dir/curves.dat" $run >"$dir/ours"
    [ "$(wc -l <"$dir/ours")" -eq "$(wc -l <"$dir/theirs")" ] ||
        { echo "FAIL: VGS $vgs V: $(wc -l <"$dir/ours") points of ours, $(wc -l <"$dir/theirs") of ngspice" >&2; exit 1; }
    worst=$(paste -d ' ' "$dir/ours" "$dir/theirs" |
        awk -v worst="$worst" '{ d = $2 - $4; if (d < 0) d = -d; if (d > worst) worst = d } END { print worst }')
done
largest=$(awk 'NF == 2 && ($2 > m || -$2 > m) { m = $2 < 0 ? -$2 : $2 } END { print m }' "$dir/theirs")
echo "moschar_vs_ngspice: largest difference $worst A, largest current $largest A"
awk -v worst="$worst" -v largest="$largest" 'BEGIN { exit !(worst <= 1e-3 * largest) }' ||
    { echo "FAIL: the dumped drain current differs from ngspice's by more than a thousandth of the largest" >&2; exit 1; }
echo "moschar_vs_ngspice: within a thousandth of the largest current"
