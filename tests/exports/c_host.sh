#!/bin/sh
# Builds the embedding example of the README as a user does, against the installation's
# include/ and libkorva.so alone, runs it on the example diode clamp and checks what it reads
# back against the circuit's equations.
# usage: c_host.sh <C compiler> <installation dir> <source dir> <scratch dir>
set -eu
cc=$1
install=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Every call must be declared by the published header: an implicit declaration returns int.
"$cc" -std=c11 -Wall -Wextra -Werror -Werror=implicit-function-declaration \
    -I "$install/include" "$source/examples/host.c" -L "$install/lib" -lkorva \
    -Wl,-rpath,"$install/lib" -o host
# The netlist named as the README names it, relative to the working directory.
mkdir examples
cp "$source/examples/diode_clamp.cir" examples
./host examples/diode_clamp.cir >output || { cat output; echo "the host failed"; exit 1; }

# 5 V through 1 kOhm into a diode with IS = 1e-14 at 27 C: the resistor's current and the
# diode's equation both give the current the host read.
awk '
    /^V\(OUT\) = / { v = $3 }
    /^I\(D1\) = / { i = $3 }
    function off(a, b) { d = (a - b) / b; return d < 0 ? -d : d }
    END {
        vt = 8.617086918058125e-5 * 300.15
        if (v == "" || i == "") { print "no V(OUT) or I(D1) line"; exit 1 }
        if (off(i, (5 - v) / 1e3) > 1e-4) { print "I(D1) " i " is not the resistor current"; exit 1 }
        if (off(i, 1e-14 * (exp(v / vt) - 1)) > 1e-3) { print "I(D1) " i " is off the diode law"; exit 1 }
    }' output || { cat output; exit 1; }
