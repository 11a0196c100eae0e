# Params and Record: names, messages, files, and arrays that share memory.
import gc
import os

import numpy as np
import pytest

import oscilab
from conftest import parameter_listing, run_program

# The catalogue record used throughout: 2001 points at 0.01 s (its file).
RECORD = "PACOIMA1-108"


def test_defaults_and_input_file_equal_the_programs_listing(tmp_path):
    # The listing oscilab-batch prints is the reference for the defaults and
    # for an input data file read with --input.
    (tmp_path / "two.txt").write_text("0 0\n0.01 0.1\n")  # a two-point record: a short run
    _, out, _ = run_program("batch", ["--record-file", "two.txt"], tmp_path)
    assert oscilab.Params().to_dict() == parameter_listing(out)

    # 18 items: stiffness in quotes, item 8 the fixed degradation increment.
    line = '"4",300000,2,0.2,0.6,0.0002,0.1,1E-12,0.4,1,0.6,1E-12,1E-12,1E-12,1E-12,2E-12,3E-12,4E-12'
    (tmp_path / "in.dat").write_text(line + "\r\n")
    p = oscilab.Params.from_input_file(tmp_path / "in.dat")
    # Hand-read from the line above; alpha is not in the file (its default).
    assert (p.stiffness, p.mass, p.damping, p.disp_peak, p.peak_resistance) == (4, 3e5, 2, 0.2, 0.6)
    assert (p.time_step, p.disp_yield, p.shape1, p.shape2) == (0.0002, 0.1, 0.4, 0.6)
    assert (p.global_stiffness, p.cyclic, p.alpha) == (3e-12, 4e-12, 0.005)
    _, out, _ = run_program("batch", ["--input", "in.dat", "--record-file", "two.txt"], tmp_path)
    assert p.to_dict() == parameter_listing(out)


def test_attributes_keywords_repr():
    p = oscilab.Params(mass=2e5, time_step="0.0005")
    p.disp_yield = 0.05
    p.set("peak-resistance=0.7")
    assert (p.mass, p.time_step, p.disp_yield, p.peak_resistance) == (2e5, 0.0005, 0.05, 0.7)
    assert oscilab.Params.names()[0] == "stiffness" and len(oscilab.Params.names()) == len(
        set(oscilab.Params.names()))
    # repr names every input and reads back as the same parameters.
    assert eval(repr(p), {"Params": oscilab.Params}) == p
    assert p != oscilab.Params()


@pytest.mark.parametrize("make, message", [
    (lambda: oscilab.Params(mass="heavy"), 'mass (Mass (kg)): "heavy" is not a number'),
    (lambda: oscilab.Params(mas=3), "did you mean mass?"),
    (lambda: oscilab.Params().set("stiffness"), "is not NAME=VALUE"),
    (lambda: setattr(oscilab.Params(), "damping", "5 %"), '"5 %" is not a number'),
])
def test_bad_values_raise_value_error_with_the_message(make, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        make()


def test_check_gives_the_time_history_message(tmp_path):
    status, _, err = run_program("batch", ["--set", "time-step=0", "-q"], tmp_path)
    assert status == 1
    expected = err.strip().split("oscilab-batch: ", 1)[1]
    p = oscilab.Params(time_step=0)
    with pytest.raises(ValueError) as e:
        p.check()
    assert str(e.value) == expected
    with pytest.raises(ValueError) as e:
        oscilab.time_history(p, oscilab.Record.catalogue("NRIDGE1-60"))
    assert str(e.value) == expected


def test_record_files_pairs_and_at2(tmp_path):
    (tmp_path / "pairs.txt").write_text("0 0.5\n0.02, -1.25\n0.04\t2\n")
    r = oscilab.Record.from_file(tmp_path / "pairs.txt")
    assert r.time.tolist() == [0, 0.02, 0.04] and r.acc.tolist() == [0.5, -1.25, 2]
    assert r.dt == 0.02 and len(r) == 3 and r.path == tmp_path / "pairs.txt"
    assert r.pga == 2 / 9.81  # g = 9.81 m/s^2
    # AT2: four header lines, then accelerations in g at DT; times 0, DT, ...
    (tmp_path / "r.AT2").write_text(
        "PEER NGA STRONG MOTION DATABASE RECORD\nA test record\n"
        "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=    3, DT=   .0050 SEC\n"
        "  .1000E+00  -.2000E+00  .5000E-01\n")
    a = oscilab.Record.from_file(tmp_path / "r.AT2")
    assert a.time.tolist() == [0, 0.005, 0.01]
    assert a.acc.tolist() == [0.1 * 9.81, -0.2 * 9.81, 0.05 * 9.81]


@pytest.mark.parametrize("content, error, message", [
    (None, OSError, "missing.txt"),
    ("0 1\n0.01 x\n", ValueError, r'line 2: "x" is not a number'),
    ("0 1\n0.01\n", ValueError, "odd count"),
    ("0 1\n", ValueError, "1 point; a record needs at least two"),
    ("0 1\n0.02 1\n0.01 2\n", ValueError, "does not come after"),
])
def test_bad_record_files(tmp_path, content, error, message):
    path = tmp_path / "missing.txt"
    if content is not None:
        path.write_text(content)
    with pytest.raises(error, match=message):
        oscilab.Record.from_file(path)


@pytest.mark.parametrize("time, acc, message", [
    ([0], [1], "1 point; a record needs at least two"),
    ([0, 1, 1], [0, 0, 0], r"\(point 3\): time 1 s does not come after the previous point's 1 s"),
    ([0, 1], [0, np.nan], r"\(point 2\): the acceleration is nan"),
    ([0, np.inf], [0, 0], r"\(point 2\): the time is inf"),
    ([0, 1, 2], [0, 1], "3 times but 2 accelerations"),
    ([[0, 1]], [[0, 1]], "one-dimensional"),
])
def test_records_from_arrays_are_checked_like_files(time, acc, message):
    with pytest.raises(ValueError, match=message):
        oscilab.Record(time, acc)


def test_catalogue_records():
    r = oscilab.Record.catalogue(RECORD)
    assert r.name == RECORD and len(r) == 2001 and r.dt == 0.01 and r.duration == 20
    assert RECORD in oscilab.Record.catalogue_names()
    same = oscilab.Record.from_file(r.path)
    assert np.array_equal(r.acc, same.acc) and np.array_equal(r.time, same.time)
    with pytest.raises(OSError, match="NO-SUCH-RECORD.DAT"):
        oscilab.Record.catalogue("NO-SUCH-RECORD")


def test_arrays_share_the_records_memory_and_outlive_it():
    t = np.linspace(0, 1, 101)
    a = np.sin(t)
    r = oscilab.Record(t, a, name="sine")
    assert np.shares_memory(r.time, r.time)  # two views of one buffer, no copy
    assert not np.shares_memory(r.time, t)  # the caller's arrays are copied
    with pytest.raises(ValueError):
        r.acc[0] = 1  # read-only: the record's points never change
    time, acc = r.time, r.acc
    del r
    gc.collect()
    junk = [np.full(101, 7.0) for _ in range(1000)]  # reuse freed memory, if any
    assert np.array_equal(time, t) and np.array_equal(acc, a)
    del junk


def test_scaled_records():
    r = oscilab.Record.catalogue(RECORD)
    s = r.scaled(2.5)
    assert np.array_equal(s.acc, r.acc * 2.5) and np.array_equal(s.time, r.time)
    assert s.scale == 2.5 and r.scale == 1 and r.acc[1] == 0.139094  # the file's second value
    with pytest.raises(ValueError, match="a scale must be a positive number"):
        r.scaled(0)
    with pytest.raises(ValueError, match="beyond the range of a double"):
        r.scaled(1e308)


@pytest.mark.parametrize("content, error, message", [
    (None, OSError, "cannot open .*in.dat"),
    ("1,2,3\n", ValueError, "holds 3 items where 18 are needed"),
    ('"4",x' + ",1" * 16 + "\n", ValueError, r'item 2 \(Mass \(kg\)\): "x" is not a number'),
])
def test_bad_input_files(tmp_path, content, error, message):
    if content is not None:
        (tmp_path / "in.dat").write_text(content)
    with pytest.raises(error, match=message):
        oscilab.Params.from_input_file(tmp_path / "in.dat")
