#!/bin/sh
# korva_ole as a user and a client program meet it: registration, a start by the first client,
# circuits loaded and run through korvactl, a second client served while a run goes on, and
# Quit. Run on a virtual display (on_display.sh):
# automation_test.sh <korva_ole> <korvactl> <gui test dir> <scratch>.
set -eu
ole=$1
ctl=$2
gui_tests=$3
dir=$4

. "$gui_tests/user.sh"
new_user "$dir"
settled_registry >"$dir/config/registry.ini"
registry="$dir/config/registry.ini"
class='HKEY_CLASSES_ROOT\CLSID\{5E0A3C23-7B44-4D1E-9A63-2F1C8B7D4E01}'

cat >"$dir/rc.cir" <<'CIR'
* RC step into 1 kOhm and 1 nF
V1 IN 0 PULSE(0 1 0 1n 1n 10u 20u)
R1 IN OUT 1k
C1 OUT 0 1n
.TRAN 10n 1u
.PRINT TRAN V(IN) V(OUT)
.TRACE TRAN V(OUT)
.END
CIR
# A run long enough to be asked about while it goes on.
cat >"$dir/long.cir" <<'CIR'
* RC driven by a fast sine: many time points
V1 IN 0 SIN(0 1 10MEG)
R1 IN OUT 1k
C1 OUT 0 1n
.TRAN 1n 2m
.TRACE TRAN V(OUT)
.END
CIR
cd "$dir"

# ctl <expected output> <method> [values...]: korvactl's output, one line per output, must be it.
ctl() {
    wanted=$1
    shift
    got=$("$ctl" "$@" 2>&1) || fail "korvactl $*: $got"
    [ "$got" = "$wanted" ] || fail "korvactl $*: '$got', wanted '$wanted'"
}
# refused <method> [values...]: korvactl reports S_FALSE.
refused() {
    if got=$("$ctl" "$@" 2>&1); then fail "korvactl $* worked: $got"; fi
    echo "$got" | grep -q 'S_FALSE' || fail "korvactl $*: $got"
}
# rows <master file>: the count of its rows of doubles after the header.
rows() {
    size=$(stat -c %s "$1")
    count=$(od -An -tu2 -N2 "$1" | tr -d ' ')
    at=2
    i=0
    while [ $i -lt "$count" ]; do
        length=$(od -An -tu4 -j $((at + 2)) -N4 "$1" | tr -d ' ')
        at=$((at + 6 + length))
        i=$((i + 1))
    done
    echo $(((size - at) / (8 * (count + 1))))
}
# within <got> <wanted> <relative tolerance> <what>
within() {
    awk -v got="$1" -v want="$2" -v tol="$3" \
        'BEGIN { d = (got - want) / want; exit !(d <= tol && d >= -tol) }' ||
        fail "$4: $1, wanted $2 within $3"
}

# Registration starts no kernel: it works without a display.
DISPLAY= "$ole" -RegServer || fail "-RegServer ended with $?"
grep -A1 -F "[$class\\LocalServer32]" "$registry" | grep -qF "$ole" ||
    fail "no LocalServer32 naming $ole: $(cat "$registry")"
cp "$registry" "$dir/once.ini"
DISPLAY= "$ole" -regserver || fail "a second -regserver ended with $?"
cmp -s "$registry" "$dir/once.ini" || fail "registering twice changed the keys"
printf '[HKEY_CLASSES_ROOT\\CLSID\\{other}]\n@=sz:"Other"\n' >>"$registry"
DISPLAY= "$ole" -UnregServer || fail "-UnregServer ended with $?"
! grep -q 'KorvaClass\|5E0A3C2' "$registry" || fail "keys left: $(cat "$registry")"
grep -qF 'HKEY_CLASSES_ROOT\CLSID\{other}' "$registry" || fail "another class went too"
msg=$("$ctl" IsCircuitLoaded 2>&1) && fail "a client started an unregistered server"
echo "$msg" | grep -qF 'not running and not registered (run korva_ole -RegServer)' ||
    fail "unregistered: $msg"

# The whole line goes to the kernel when the word is not the rest of it.
"$ole" -RegServer -x >"$dir/x.out" 2>&1 && fail "-RegServer -x was taken for registration"
grep -qF "Command line: $ole -RegServer -x" "$dir/x.out" || fail "-RegServer -x: $(cat "$dir/x.out")"

# Registered but not running: the first call starts it.
"$ole" -RegServer
ctl 0 IsCircuitLoaded
pid=$(pgrep -n -f "^$ole -Embedding --no-logo$") || fail "no korva_ole running"

ctl 1 LoadCircuit "$dir/rc.cir"
"$ctl" RunMenuCommand transientrun || fail "transientrun"
node=$("$ctl" GetAnalogNodeIndex OUT)
voltage=$("$ctl" GetNodeVoltage "$node" | head -n 1)
within "$voltage" 0.632 0.01 "V(OUT) at 1 us"
"$ctl" RunMenuCommand loadwaves
ctl "$(rows "$dir/rc.tmf")
0" GetAnalogWaveformPointCount 5 'V(OUT)'
# V(IN) is not traced until the cross-probe shows it.
"$ctl" GetAnalogWaveformPointCount 5 'V(IN)' | tail -n 1 | grep -qx 1 || fail "V(IN) traced early"
"$ctl" DispatchShowNet IN
ctl "$(rows "$dir/rc.tmf")
0" GetAnalogWaveformPointCount 5 'V(IN)'
ctl "5.5
1" GetVersionString 4
ctl 1 OpenReportFile "$dir/calls.rpt" 0
"$ctl" Message '%d' && "$ctl" TypedWarning 12 x >/dev/null && "$ctl" CloseReportFile ||
    fail "messages"
grep -qF '%d' "$dir/calls.rpt" || fail "Message '%d': $(cat "$dir/calls.rpt")"
grep -qF 'WARNING: x' "$dir/calls.rpt" || fail "TypedWarning: $(cat "$dir/calls.rpt")"
refused LoadCircuit "$(printf '\377.cir')"
refused LoadCircuit "$(printf '%2000s' x)"
ctl "$dir/rc.cir
0" GetCircuitPath

# A second client is served while the first one's run goes on. (Names are looked up without
# regard to case.)
ctl 1 loadcircuit "$dir/long.cir"
"$ctl" RunMenuCommand transientrun &
runner=$!
inside=
while kill -0 $runner 2>/dev/null; do
    time=$("$ctl" GetSimulationAnalogTime)
    if awk -v t="$time" 'BEGIN { exit !(t > 0 && t < 2e-3) }'; then
        inside=$time
        break
    fi
done
wait $runner || fail "the long run's client ended with $?"
[ -n "$inside" ] || fail "no answer inside the run"

"$ctl" Quit
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "korva_ole stayed after Quit"
    sleep 0.1
done
echo "automation: all checks passed (analog time $inside s asked during the run)"
