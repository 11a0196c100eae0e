#!/usr/bin/env python3
"""RotD spectra of a two-component record by the frequency-domain method, for
comparing with oscilab-spectra --rotd (timing and values).

Each component's acceleration is zero-padded, transformed (FFT), multiplied by
the transfer function of the relative displacement of a damped oscillator,
    H(w) = -1 / (wn^2 - w^2 + 2 i zeta wn w),
and transformed back: u1(t), u2(t) at the record's samples. The pair is
rotated to every angle, u(theta) = u1 cos theta + u2 sin theta, the peak |u|
of each angle taken, and the percentiles of the peaks (numpy's default,
linear) are the RotD values. The record is taken as band-limited between its
samples, so the values differ from the exact stepping of a ground motion
linear between samples (most at short periods) and peaks are found at the
samples only (compare with --peaks samples).

  tools/rotd_fft.py A.txt B.txt [--periods hi] [--damping 5] [--rotd 50,100]
  tools/rotd_fft.py --synthetic DIR   # writes the benchmark's pair as DIR/a.txt, DIR/b.txt

Files are "time,acceleration" lines (s, m/s^2). Prints CSV rows
period_s,rotd,sd_mm,psa_g and, on standard error, the wall and CPU time of the
computation (reading the files left out).
"""
import argparse
import math
import os
import sys
import time

import numpy as np

G = 9.81


def read_pairs(path):
    t, a = np.loadtxt(path, delimiter=",", unpack=True)
    return t, a


def periods_of(text):
    if text == "hi":
        return np.round(np.arange(1, 101) * 0.05, 10)
    if text == "lo":
        return np.round(np.arange(1, 21) * 0.1, 10)
    return np.array([float(x) for x in text.split(",")])


def synthetic(dirname):
    """The benchmark's pair (bench/bench_rotd.cpp): 7850 points at 0.005 s."""
    t = np.arange(7850) * 0.005
    env = np.exp(-(((t - 12.0) / 8.0) ** 2))
    for name, phase, p1, p2 in (("a.txt", 0.0, 0.9, 0.37), ("b.txt", 1.1, 1.3, 0.23)):
        acc = 6.0 * env * (np.sin(2 * np.pi * t / p1 + phase) + 0.5 * np.sin(2 * np.pi * t / p2))
        with open(os.path.join(dirname, name), "w") as f:
            for ti, ai in zip(t, acc):
                f.write(f"{ti!r},{ai!r}\n")


def rotd(a1, a2, dt, periods, zeta, percentiles, step_deg=1.0):
    n = len(a1)
    # Padding long enough for the longest period's free vibration to die out
    # enough not to wrap around onto the record.
    pad = int(2 ** math.ceil(math.log2(n + 10 * max(periods) / dt)))
    w = 2 * np.pi * np.fft.rfftfreq(pad, dt)
    f1 = np.fft.rfft(a1, pad)
    f2 = np.fft.rfft(a2, pad)
    theta = np.radians(np.arange(0.0, 180.0, step_deg))
    rot = np.stack([np.cos(theta), np.sin(theta)], axis=1)  # angles x 2
    out = []
    for T in periods:
        wn = 2 * np.pi / T
        h = -1.0 / (wn * wn - w * w + 2j * zeta * wn * w)
        u1 = np.fft.irfft(f1 * h, pad)[:n]
        u2 = np.fft.irfft(f2 * h, pad)[:n]
        peaks = np.abs(rot @ np.stack([u1, u2])).max(axis=1)
        for p in percentiles:
            out.append((T, p, np.percentile(peaks, p)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--synthetic", metavar="DIR")
    ap.add_argument("--periods", default="hi")
    ap.add_argument("--damping", type=float, default=5.0)
    ap.add_argument("--rotd", default="50,100")
    args = ap.parse_args()
    if args.synthetic:
        synthetic(args.synthetic)
        return 0
    if len(args.files) != 2:
        ap.error("give the two component files")
    t1, a1 = read_pairs(args.files[0])
    t2, a2 = read_pairs(args.files[1])
    n = min(len(a1), len(a2))
    dt = t1[1] - t1[0]
    start, cpu = time.perf_counter(), time.process_time()
    rows = rotd(a1[:n], a2[:n], dt, periods_of(args.periods), args.damping / 100,
                [float(x) for x in args.rotd.split(",")])
    spent, cpu = time.perf_counter() - start, time.process_time() - cpu
    print("period_s,rotd,sd_mm,psa_g")
    for T, p, u in rows:
        print(f"{T!r},{p!r},{u * 1000!r},{(2 * np.pi / T) ** 2 * u / G!r}")
    print(f"rotd_fft.py: {spent:.3f} s wall, {cpu:.3f} s CPU for {len(periods_of(args.periods))} "
          "periods", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
