# Shared helpers of the module's tests: the command-line programs of the same
# build (paths from CTest's environment) and readers of their files.
import csv
import os
import subprocess

import pytest


def program(name):
    path = os.environ.get("OSCILAB_" + name.upper().replace("-", "_"))
    if not path:
        pytest.skip(f"{name}: run through CTest, which names the program")
    return path


def run_program(name, args, cwd):
    """Runs oscilab-NAME in cwd; returns (exit status, stdout, stderr)."""
    p = subprocess.run([program(name)] + list(args), cwd=cwd, capture_output=True, text=True,
                       timeout=300)
    return p.returncode, p.stdout, p.stderr


def read_csv_columns(path):
    """A CSV file of oscilab-spectra as {column: [text, ...]}, comment lines skipped."""
    with open(path, newline="") as f:
        rows = [r for r in csv.reader(line for line in f if not line.startswith("#"))]
    header, body = rows[0], rows[1:]
    return {h: [r[i] for r in body] for i, h in enumerate(header)}


def read_numbers(path):
    """A result file of oscilab-batch: one list of floats per line."""
    with open(path) as f:
        return [[float(x) for x in line.split(",")] for line in f if line.strip()]


def parameter_listing(stdout):
    """The 'Parameters:' block the programs print: {attribute name: float}."""
    values = {}
    for line in stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=" and line.startswith("  "):
            values[parts[0].replace("-", "_")] = float(parts[2])
    return values
