#!/bin/sh
# Analog workloads timed side by side with ngspice; the rows and how they are matched are told
# in analog_vs_ngspice.py beside this script.
#   bench/analog_vs_ngspice.sh [--runs N] [--only ROW,ROW] [--converged] [--shared DIR]
#                              [korva-binary] [work-directory]
exec python3 "$(dirname "$0")/analog_vs_ngspice.py" "$@"
