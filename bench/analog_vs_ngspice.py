#!/usr/bin/env python3
"""Analog workloads timed side by side with ngspice (Debian's ngspice 39 is the reference).

Each row runs the same circuit in both simulators at equal maximum step, Korva and ngspice in
turn (K N K N ...), and prints the median wall and CPU seconds of each with their pair-by-pair
ratios, Korva's point and iteration counts (its last progress line) beside ngspice's (its
rusage), and for oscillators the period: the mean distance of the rising crossings of the middle
of the swing, from the raw files both write.

  bench/analog_vs_ngspice.sh [--runs N] [--only ROW,ROW] [--converged] [--shared DIR]
                             [korva-binary] [work-directory]

--converged also prints each oscillator's converged periods: both simulators at a hundredth of
the row's maximum step (ngspice also at RELTOL 1e-5), over the first periods only, and how far
the row's periods lie from them. --shared DIR
adds the workloads of the analog benchmark generator in DIR (analog_workloads.py, whose README
tells how each is matched), with the 101-stage ring also under the truncation-error test.
Without ngspice only Korva's figures are printed.
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RING11 = os.path.join(ROOT, "tests", "circuits", "ring11.cir")

# ---------------------------------------------------------------------------------------------
# Circuits. A ring of n CMOS inverters started by a current pulse into its first node; the
# model cards of each level give the same inverter (level 2 without VMAX, level 3 with KAPPA=0,
# both without the velocity limits the levels model differently).
MOS_COMMON = "TOX=20n CGSO=2e-10 CGDO=2e-10 CJ=2e-4 MJ=0.5 CJSW=1e-9 PB=0.8"
CARDS = {
    "1": (f"LEVEL=1 VTO=0.7 KP=50u GAMMA=0.4 LAMBDA=0.02 {MOS_COMMON}",
          f"LEVEL=1 VTO=-0.7 KP=20u GAMMA=0.4 LAMBDA=0.02 {MOS_COMMON}"),
    "2": (f"LEVEL=2 VTO=0.7 UO=600 GAMMA=0.4 NSUB=1e16 {MOS_COMMON}",
          f"LEVEL=2 VTO=-0.7 UO=250 GAMMA=0.4 NSUB=1e16 {MOS_COMMON}"),
    "3": (f"LEVEL=3 VTO=0.7 UO=600 GAMMA=0.4 NSUB=1e16 KAPPA=0 {MOS_COMMON}",
          f"LEVEL=3 VTO=-0.7 UO=250 GAMMA=0.4 NSUB=1e16 KAPPA=0 {MOS_COMMON}"),
    # EKV: Korva's own (ngspice has no EKV model).
    "EKV": ("LEVEL=EKV VTO=0.7 KP=50u GAMMA=0.4 PHI=0.7 COX=1.7e-3 THETA=0.05 "
            "CGSO=2e-10 CGDO=2e-10 CJ=2e-4 MJ=0.5 CJSW=1e-9 PB=0.8",
            "LEVEL=EKV VTO=-0.7 KP=20u GAMMA=0.4 PHI=0.7 COX=1.7e-3 THETA=0.05 "
            "CGSO=2e-10 CGDO=2e-10 CJ=2e-4 MJ=0.5 CJSW=1e-9 PB=0.8"),
}


def mos_ring(n, level):
    lines = ["* ring oscillator", "VDD VDD 0 5", "IKICK 0 N0 PULSE(0 200u 0 0.1n 0.1n 1n 1)"]
    for i in range(n):
        a, b = f"N{i}", f"N{(i + 1) % n}"
        lines.append(f"MN{i} {b} {a} 0 0 NM W=4u L=1u")
        lines.append(f"MP{i} {b} {a} VDD VDD PM W=8u L=1u")
    nmos, pmos = CARDS[level]
    return lines + [f".MODEL NM NMOS {nmos}", f".MODEL PM PMOS {pmos}"]


# A ring of five saturating bipolar inverters (a collector resistor each, a base resistor from
# the stage before) with junction capacitances and transit times.
def bjt_ring():
    n = 5
    lines = ["* bipolar ring", "VCC VCC 0 5", "IKICK 0 C0 PULSE(0 1m 0 0.1n 0.1n 1n 1)"]
    for i in range(n):
        lines += [f"Q{i} C{(i + 1) % n} B{i} 0 QN", f"RB{i} C{i} B{i} 4k",
                  f"RC{i} VCC C{(i + 1) % n} 1k"]
    return lines + [".MODEL QN NPN IS=1e-16 BF=100 BR=1 VAF=50 CJE=1p CJC=0.5p TF=0.1n TR=0.2n"]


def netlist_devices(path):
    """The title, device and model lines of a Korva netlist (what both dialects share)."""
    with open(path) as stream:
        return ["* " + os.path.basename(path)] + [
            line.rstrip("\n") for line in stream if line.strip() and
            (line.upper().startswith(".MODEL") or not line.startswith((".", "*")))]


def korva_tran(devices, tstop, hmax, probe, extra=()):
    # .H sets the maximum step: without it the load derives the steps from the run's length.
    return "\n".join(devices + [f".H 0.1p 0.1f {hmax}", *extra, f".TRAN 0.1n {tstop}",
                                f".PRINT TRAN {probe.upper()}", ".OPTIONS RAWBIN", ".END"]) + "\n"


def ngspice_tran(devices, tstop, hmax, probe, options=""):
    lines = devices + [f".tran 0.1n {tstop} 0 {hmax}", f".save {probe}"]
    if options:
        lines.append(f".options {options}")
    return "\n".join(lines + [".control", "set filetype=binary", "run", f"write ng.raw {probe}",
                              "rusage traniter tranpoints", ".endc", ".end"]) + "\n"


class Row:
    """One workload: the Korva netlist and launcher options, the ngspice deck (or none), and
    for an oscillator its probe, the crossings the period spans and the converged runs."""

    def __init__(self, name, korva, options, ngspice, probe=None, crossings=(2, None),
                 fine=None, note="", same_circuit=True):
        self.name, self.korva, self.options, self.ngspice = name, korva, options, ngspice
        self.probe, self.crossings, self.fine, self.note = probe, crossings, fine, note
        self.same_circuit = same_circuit


def transient_rows():
    rows = []
    ring11 = netlist_devices(RING11)
    gear_trap = (".METHOD GEAR TRAP",)
    # The 11-stage ring as the test fixture has it (200 ns, steps up to 0.1 ns); under
    # .METHOD GEAR TRAP the steps are trapezoidal under the truncation-error test, as ngspice
    # takes them.
    for suffix, extra in (("", ()), ("_lte", gear_trap)):
        rows.append(Row(f"ring11{suffix}", korva_tran(ring11, "200n", "0.1n", "v(n0)", extra),
                        ["-t"], ngspice_tran(ring11, "200n", "0.1n", "v(n0)"), "v(n0)", (10, 90),
                        fine=(ring11, "60n", "1p")))
    for level in ("2", "3"):
        devices = mos_ring(11, level)
        rows.append(Row(f"ring11_level{level}", korva_tran(devices, "200n", "0.1n", "v(n0)"),
                        ["-t"], ngspice_tran(devices, "200n", "0.1n", "v(n0)"), "v(n0)",
                        (10, 90), fine=(devices, "60n", "1p")))
    devices = mos_ring(11, "EKV")
    # ngspice has no EKV model: its time is that of its level-1 ring of the same size.
    rows.append(Row("ring11_ekv", korva_tran(devices, "200n", "0.1n", "v(n0)"), ["-t"],
                    ngspice_tran(ring11, "200n", "0.1n", "v(n0)"), "v(n0)", (10, 90),
                    fine=(devices, "60n", "1p"), note="ngspice: its level-1 ring",
                    same_circuit=False))
    devices = bjt_ring()
    rows.append(Row("ring5_bipolar", korva_tran(devices, "400n", "0.1n", "v(c0)"), ["-t"],
                    ngspice_tran(devices, "400n", "0.1n", "v(c0)"), "v(c0)", (2, None),
                    fine=(devices, "400n", "1p")))
    # The 101-stage ring of the same inverters has no operating point either simulator finds
    # (its metastable point defeats LU's element growth, ngspice's gmin and source stepping
    # included): Korva reaches its start the physical way, by the power-up analysis, and
    # ngspice by its transient operating point. 2 us of a period of about 20 ns.
    devices = mos_ring(101, "1")
    powerup = (".POWERUP 1n 2n",)
    for suffix, extra in (("", ()), ("_lte", gear_trap)):
        korva = korva_tran(devices, "2u", "0.1n", "v(n0)", powerup + extra)
        korva = korva.replace(".TRAN 0.1n 2u", ".TRAN 0.1n 2u op=no")
        rows.append(Row(f"ring101{suffix}", korva, ["-p", "-t"],
                        ngspice_tran(devices, "2u", "0.1n", "v(n0)"), "v(n0)", (10, 90),
                        fine=(devices, "300n", "1p")))
    return rows


def other_rows():
    ladder = ["* RC ladder", "VIN N0 0 DC 0 AC 1"]
    for i in range(200):
        ladder += [f"R{i} N{i} N{i + 1} 1K", f"C{i} N{i + 1} 0 1N"]
    bjt = ["* BJT stage", "VCC VCC 0 5", "VIN IN 0 0", "RB IN B 10K", "RC VCC C 2K", "RE E 0 100",
           "Q1 C B E QM", ".MODEL QM NPN IS=1e-15 BF=120 BR=2 VAF=60 CJE=1p CJC=0.5p TF=0.3n"]
    n = 100
    grid = ["* resistor grid", "V1 N0_0 0 1", f"RL N{n - 1}_{n - 1} 0 1K"]
    k = 0
    for i in range(n):
        for j in range(n):
            if i + 1 < n:
                grid.append(f"R{k} N{i}_{j} N{i + 1}_{j} 1K")
                k += 1
            if j + 1 < n:
                grid.append(f"R{k} N{i}_{j} N{i}_{j + 1} 1K")
                k += 1
    divider = ["* divider", "V1 IN 0 10", "R1 IN OUT 1k", "R2 OUT 0 1k"]
    control = [".control", "run", ".endc", ".end"]
    return [
        Row("ladder200_ac", "\n".join(ladder + [".AC LIN 1000 1K 1MEG", ".PRINT AC V(N200)",
                                                ".END"]) + "\n", ["-a"],
            "\n".join(ladder + [".ac lin 1000 1k 1meg"] + control) + "\n"),
        Row("bjt_dc20001", "\n".join(bjt + [".DC VIN 0 2 0.0001", ".PRINT DC V(C)", ".END"])
            + "\n", ["-d"], "\n".join(bjt + [".dc vin 0 2 0.0001"] + control) + "\n"),
        Row("grid100_op", "\n".join(grid + [".OP", ".END"]) + "\n", ["-o"],
            "\n".join(grid + [".op"] + control) + "\n"),
        Row("divider_op", "\n".join(divider + [".OP", ".END"]) + "\n", ["-o"],
            "\n".join(divider + [".op"] + control) + "\n", note="start-up"),
    ]


def shared_rows(directory, work):
    """The generator's workloads, each a directory with k.cir or k.nsx and ref.sp."""
    generator = os.path.join(directory, "analog_workloads.py")
    if not os.path.isfile(generator):
        return []
    out = os.path.join(work, "shared")
    subprocess.run([sys.executable, generator, out], check=True, stdout=subprocess.DEVNULL)
    rows = []
    for name in sorted(os.listdir(out)):
        folder = os.path.join(out, name)
        meta = os.path.join(folder, "meta")
        if not os.path.isfile(meta):
            continue
        with open(meta) as stream:
            flag, probe, source = stream.read().split()[:3]
        with open(os.path.join(folder, "ref.sp")) as stream:
            reference = stream.read()
        if not source.endswith(".cir"):
            continue
        with open(os.path.join(folder, source)) as stream:
            korva = stream.read()
        ring = name.startswith("ring")
        crossings = (2, None)
        rows.append(Row(f"shared_{name}", korva, [flag], reference.replace("ref.raw", "ng.raw"),
                        probe if ring else None, crossings))
        if ring:
            rows.append(Row(f"shared_{name}_lte", korva.replace(".TRAN", ".METHOD GEAR TRAP\n.TRAN", 1),
                            [flag], reference.replace("ref.raw", "ng.raw"), probe, crossings))
    return rows


# ---------------------------------------------------------------------------------------------
# Measuring.
def read_raw(path, probe):
    """Time and the probed vector of a binary or ASCII SPICE raw file."""
    with open(path, "rb") as stream:
        data = stream.read()
    names, pos, count, complex_values = [], 0, 0, False
    while True:
        end = data.index(b"\n", pos)
        line = data[pos:end].decode("latin-1")
        pos = end + 1
        key = line.split(":", 1)[0].strip().lower()
        if key == "no. variables":
            count = int(line.split(":")[1])
        elif key == "flags":
            complex_values = "complex" in line.lower()
        elif key == "variables":
            for _ in range(count):
                end = data.index(b"\n", pos)
                names.append(data[pos:end].decode("latin-1").split()[1].lower())
                pos = end + 1
        elif key in ("binary", "values"):
            binary = key == "binary"
            break
    width = count * (2 if complex_values else 1)
    column = names.index(probe.lower())
    if binary:
        rows = (len(data) - pos) // (8 * width)
        values = struct.unpack(f"<{rows * width}d", data[pos:pos + rows * width * 8])
        return values[0::width], values[column::width]
    words = data[pos:].decode("latin-1").split()
    times, probed = [], []
    for i in range(0, len(words) - count, count + 1):
        times.append(float(words[i + 1]))
        probed.append(float(words[i + 1 + column].split(",")[0]))
    return times, probed


def period(path, probe, crossings):
    times, values = read_raw(path, probe)
    middle = (min(values) + max(values)) / 2.0
    rises = [times[i - 1] + (middle - values[i - 1]) * (times[i] - times[i - 1]) /
             (values[i] - values[i - 1])
             for i in range(1, len(values)) if values[i - 1] < middle <= values[i]]
    first, last = crossings
    last = len(rises) if last is None else last
    if last > len(rises):
        # A slower oscillator than the row expects: every crossing after the second.
        first, last = 2, len(rises)
    if last - first < 1:
        return None
    return (rises[last - 1] - rises[first - 1]) / (last - first)


def run_once(command, directory, capture=False):
    """Wall and CPU seconds of one whole process, and its output when asked."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                               stderr=subprocess.STDOUT)
    text = process.stdout.read() if capture else b""
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if capture:
        process.stdout.close()
    return wall, usage.ru_utime + usage.ru_stime, text.decode("latin-1")


def figures_korva(text):
    progress = [line for line in text.splitlines() if "% done" in line]
    return progress[-1].split("done;")[1].strip() if progress else ""


def figures_ngspice(text):
    found = dict(re.findall(r"Transient (iterations|timepoints)\s*=\s*(\d+)", text))
    if not found:
        return ""
    return f"Tp: {found.get('timepoints', '?')}; It: {found.get('iterations', '?')}"


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(add_help=True, usage=__doc__)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    parser.add_argument("--converged", action="store_true")
    parser.add_argument("--shared", default="")
    parser.add_argument("korva", nargs="?", default=os.path.join(ROOT, "out", "bin", "korva"))
    parser.add_argument("work", nargs="?", default="")
    args = parser.parse_args()
    args.korva = os.path.abspath(args.korva)
    work = args.work or tempfile.mkdtemp(prefix="korva-bench-")
    os.makedirs(work, exist_ok=True)
    ngspice = shutil.which("ngspice")
    rows = transient_rows() + other_rows()
    if args.shared:
        rows += shared_rows(args.shared, work)
    if args.only:
        wanted = set(args.only.split(","))
        rows = [row for row in rows if row.name in wanted]

    print(f"{'workload':22} {'korva s':>8} {'ngspice s':>9} {'wall':>6} {'cpu':>6}  "
          f"{'korva period':>12} {'ngspice period':>14}  korva figures | ngspice figures")
    for row in rows:
        folder = os.path.join(work, row.name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "k.cir"), "w") as stream:
            stream.write(row.korva)
        korva = [args.korva, "-b", *row.options, "k.cir"]
        reference = None
        if ngspice and row.ngspice:
            with open(os.path.join(folder, "ng.sp"), "w") as stream:
                stream.write(row.ngspice)
            reference = [ngspice, "-b", "ng.sp"]
        # One run of each for the figures and the raw files, then the timed pairs.
        _, _, korva_text = run_once(korva, folder, capture=True)
        ng_text = run_once(reference, folder, capture=True)[2] if reference else ""
        walls, cpus, ratios_wall, ratios_cpu = ([], []), ([], []), [], []
        for _ in range(args.runs):
            for side, command in enumerate((korva, reference)):
                if command is None:
                    continue
                wall, cpu, _ = run_once(command, folder)
                walls[side].append(wall)
                cpus[side].append(cpu)
            if reference:
                ratios_wall.append(walls[0][-1] / walls[1][-1])
                ratios_cpu.append(cpus[0][-1] / cpus[1][-1] if cpus[1][-1] > 0 else float("nan"))
        values = [None, None]
        if row.probe:
            for side, raw in enumerate(("k.raw", "ng.raw" if row.same_circuit else "")):
                path = os.path.join(folder, raw)
                if raw and os.path.isfile(path):
                    values[side] = period(path, row.probe, row.crossings) or "-"
        periods = [f"{value * 1e9:.4f}n" if isinstance(value, float) else (value or "")
                   for value in values]
        print(f"{row.name:22} {median(walls[0]):8.3f} "
              f"{median(walls[1]) if reference else float('nan'):9.3f} "
              f"{median(ratios_wall):6.2f} {median(ratios_cpu):6.2f}  {periods[0]:>12} "
              f"{periods[1]:>14}  {figures_korva(korva_text)} | {figures_ngspice(ng_text)}"
              + (f"  ({row.note})" if row.note else ""), flush=True)
        if args.converged and row.fine:
            converged(row, folder, args.korva, ngspice, values)


def converged(row, folder, korva, ngspice, periods):
    """Both simulators at a hundredth of the maximum step over the first periods, and how far
    the row's periods are from them: each simulator's from its own, Korva's also from
    ngspice's (the reference the period targets name)."""
    devices, tstop, hmax = row.fine
    fine = os.path.join(folder, "converged")
    os.makedirs(fine, exist_ok=True)
    powerup = "-p" in row.options
    text = korva_tran(devices, tstop, hmax, row.probe, (".POWERUP 1n 2n",) if powerup else ())
    if powerup:
        text = text.replace(f".TRAN 0.1n {tstop}", f".TRAN 0.1n {tstop} op=no")
    with open(os.path.join(fine, "k.cir"), "w") as stream:
        stream.write(text)
    run_once([korva, "-b", *row.options, "k.cir"], fine)
    result = [period(os.path.join(fine, "k.raw"), row.probe, (5, None))]
    if ngspice and row.same_circuit:
        with open(os.path.join(fine, "ng.sp"), "w") as stream:
            stream.write(ngspice_tran(devices, tstop, hmax, row.probe, "reltol=1e-5"))
        run_once([ngspice, "-b", "ng.sp"], fine)
        result.append(period(os.path.join(fine, "ng.raw"), row.probe, (5, None)))
    errors = []
    for side, name in enumerate(("korva", "ngspice")):
        if side < len(result) and isinstance(periods[side], float) and result[side]:
            errors.append(f"{name} {100.0 * (periods[side] / result[side] - 1.0):+.2f}%")
    if len(result) > 1 and isinstance(periods[0], float) and result[1]:
        errors.append(f"korva against ngspice's {100.0 * (periods[0] / result[1] - 1.0):+.2f}%")
    print(f"{'  converged':22} " + "  ".join(f"{value * 1e9:.4f}n" if value else "-"
                                             for value in result) +
          (f"  period errors: {', '.join(errors)}" if errors else ""), flush=True)


if __name__ == "__main__":
    main()
