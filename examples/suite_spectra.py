#!/usr/bin/env python3
"""Elastic and constant-ductility spectra of a small suite of records.

Run from a build tree:  PYTHONPATH=build/python python3 examples/suite_spectra.py
Draws suite_spectra.png when matplotlib is installed (--no-plot skips it).
"""
import sys

import numpy as np

import oscilab

SUITE = [("PACOIMA1-108", 1.0), ("KERN1-16", 2.0), ("NRIDGE1-60", 1.0)]
records = [oscilab.Record.catalogue(name).scaled(f) if f != 1 else oscilab.Record.catalogue(name)
           for name, f in SUITE]
for r in records:
    print(f"{r.name:14s} {len(r):6d} points, dt {r.dt} s, PGA {r.pga:.3f} g (scale {r.scale})")

# Elastic spectra at 5 % damping on 40 periods from 0.05 to 4 s (log spaced).
el = oscilab.spectra(records, periods="0.05:4:40:log", damping=5)
periods = np.unique(el["period_s"])
psa = el["psa_g"].reshape(len(records), len(periods))  # rows: record, period
median = np.exp(np.log(psa).mean(axis=0))
print("\nT (s)   median PSA (g)")
for T, a in list(zip(periods, median))[::8]:
    print(f"{T:6.3f}  {a:8.4f}")

# Constant-ductility strength factors of the degrading oscillator, mu = 2 and 4.
cd = oscilab.spectra(records, oscillator="nonlinear", ductility=[2, 4], periods="0.5,1")
print("\nrecord          mu  T (s)  eta     Cy      status")
for row in zip(cd["record"], cd["mu_target"], cd["period_s"], cd["eta"], cd["cy"], cd["status"]):
    print("{:14s} {:3g} {:5g}  {:6.4f}  {:6.4f}  {}".format(*row))
print(f"\n{int(cd['converged'].sum())} of {len(cd['converged'])} rows converged")

if "--no-plot" not in sys.argv:
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no picture")
    else:
        fig, ax = plt.subplots()
        for r, row in zip(records, psa):
            ax.loglog(periods, row, lw=0.8, label=r.name)
        ax.loglog(periods, median, "k", lw=2, label="median")
        ax.set_xlabel("period T (s)")
        ax.set_ylabel("PSA (g), 5 % damping")
        ax.legend()
        fig.savefig("suite_spectra.png", dpi=120)
        print("suite_spectra.png written")
