#!/usr/bin/env python3
"""What calling OSCILAB from Python costs.

1. 10 000 time_history calls on a two-point record, CPU time per call: at a
   time step of 0.0001 s (100 substeps of integration) and of 0.01 s (one
   substep), whose time is almost all call overhead.
2. A 100-period spectrum (the hi grid, one thread): spectra() against
   oscilab-spectra writing the same CSV, CPU time, median of the runs.

Usage: PYTHONPATH=build/python python3 bench/python_overhead.py build/oscilab-spectra [RUNS [KINDS]]
(KINDS: elastic,nonlinear by default)
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import oscilab


def per_call(time_step, n=10000):
    p = oscilab.Params(time_step=time_step)
    r = oscilab.Record([0.0, 0.01], [0.0, 1.0])
    oscilab.time_history(p, r)  # warm up
    t0 = time.process_time()
    for _ in range(n):
        oscilab.time_history(p, r)
    return (time.process_time() - t0) / n


def children_cpu():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def spectrum_times(program, runs, oscillator):
    args = ["--record", "PACOIMA1-108", "--periods", "hi", "--oscillator", oscillator,
            "--threads", "1", "-q"]
    prog, mod = [], []
    with tempfile.TemporaryDirectory() as d:
        record = oscilab.Record.catalogue("PACOIMA1-108")
        for _ in range(runs):
            c0 = children_cpu()
            subprocess.run([program] + args + ["--out", os.path.join(d, "s.csv")], check=True,
                           stdout=subprocess.DEVNULL)
            prog.append(children_cpu() - c0)
            c0 = time.process_time()
            oscilab.spectra([record], oscillator=oscillator, periods="hi", threads=1)
            mod.append(time.process_time() - c0)
    return statistics.median(prog), statistics.median(mod)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for step in (0.0001, 0.01):
        print(f"time_history on a 2-point record, time step {step} s: "
              f"{per_call(step) * 1e6:.1f} us CPU per call (10 000 calls)")
    kinds = sys.argv[3].split(",") if len(sys.argv) > 3 else ["elastic", "nonlinear"]
    for kind in kinds:
        p, m = spectrum_times(sys.argv[1], runs, kind)
        print(f"{kind} spectrum, 100 periods, 1 thread, CPU s (median of {runs}): "
              f"oscilab-spectra {p:.3f}, spectra() {m:.3f} ({(m / p - 1) * 100:+.1f} %)")


if __name__ == "__main__":
    main()
