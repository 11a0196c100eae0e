# time_history: the arrays equal oscilab-batch's result files number for
# number; the summary fields follow from the arrays and the manual's formulas.
import math

import numpy as np
import pytest

import oscilab
from conftest import read_numbers, run_program

# (batch options, Params keywords, record scale, linear)
CASES = [
    ([], {}, 1, False),
    (["--linear"], {}, 1, True),
    (["--set", "mass=150000", "--set", "damping=2", "--scale", "1.5"],
     {"mass": 150000, "damping": 2}, 1.5, False),
]


@pytest.mark.parametrize("options, values, scale, linear", CASES)
def test_equals_the_result_files_of_the_batch_program(tmp_path, options, values, scale, linear):
    status, out, err = run_program("batch", ["--record", "KERN1-16", "-q"] + options, tmp_path)
    assert status == 0, err
    record = oscilab.Record.catalogue("KERN1-16")
    if scale != 1:
        record = record.scaled(scale)
    h = oscilab.time_history(oscilab.Params(**values), record, linear=linear)

    disp, acc = read_numbers(tmp_path / "dyndisp.dat"), read_numbers(tmp_path / "dynacc.dat")
    loops, energy = read_numbers(tmp_path / "dynloops.dat"), read_numbers(tmp_path / "dynenergy.dat")
    # The files print shortest round-trip numbers: equal means bit for bit.
    assert h.time.tolist() == [line[0] for line in disp]
    assert h.disp.tolist() == [line[1] for line in disp]
    assert h.acc.tolist() == [line[1] for line in acc]
    assert h.force.tolist() == [line[1] for line in loops]
    assert h.energy.tolist() == [line[1:] for line in energy]
    assert len(h) == len(record) - 1  # one line per record interval
    assert h.linear == linear


def test_summary_fields():
    p = oscilab.Params(mass=250000)
    h = oscilab.time_history(p, oscilab.Record.catalogue("PACOIMA1-108"))
    assert h.peak_disp == np.abs(h.disp).max()
    assert h.ductility == h.peak_disp / (p.disp_yield * 1000)  # mm over mm
    # T = 2 pi sqrt(m / k), with k in MN/m and the program's 2 pi of eight
    # digits: the manual's formula for the period field.
    assert h.period == pytest.approx(6.2831852 * math.sqrt(250000 / 3.92e6), rel=1e-14)
    assert h.frequency == pytest.approx(1 / h.period, rel=1e-15)
    assert h.circular_frequency == pytest.approx(6.2831852 / h.period, rel=1e-15)
    # The energy balance of the arrays: E_I = E_K + E_D + E_S to within the
    # error the run reports (relative to the largest E_I).
    e = h.energy
    worst = np.abs(e[:, 0] - e[:, 1:].sum(axis=1)).max() / np.abs(e[:, 0]).max()
    assert worst <= h.balance_error * (1 + 1e-9) + 1e-15
    assert oscilab.time_history(p, oscilab.Record.catalogue("PACOIMA1-108"), True).ductility is None


def test_two_point_record_and_zero_ground_motion():
    # A record at rest leaves the oscillator at rest (the model's degradation
    # seeds of 1e-12 leave displacements far below a nanometre).
    h = oscilab.time_history(oscilab.Params(), oscilab.Record([0, 0.01], [0, 0]))
    assert len(h) == 1 and h.time.tolist() == [0.01]
    assert abs(h.disp[0]) < 1e-9 and np.abs(h.energy).max() < 1e-9 and h.peak_disp < 1e-9


def test_arrays_outlive_the_result():
    h = oscilab.time_history(oscilab.Params(), oscilab.Record.catalogue("PACOIMA1-108"))
    want = h.disp.copy()
    disp, energy = h.disp, h.energy
    del h
    assert np.array_equal(disp, want) and energy.shape == (2000, 4)


def test_errors_carry_the_batch_programs_message(tmp_path):
    status, _, err = run_program("batch", ["--set", "disp-peak=0", "-q"], tmp_path)
    assert status == 1
    with pytest.raises(ValueError) as e:
        oscilab.time_history(oscilab.Params(disp_peak=0), oscilab.Record.catalogue("NRIDGE1-60"))
    assert str(e.value) == err.strip().split("oscilab-batch: ", 1)[1]


# (record, batch options, mu_cap): the batch program's "Collapse:" line is
# the reference; the first line beyond the cap follows from the arrays.
COLLAPSE_CASES = [
    ("PACOIMA1-108", ["--mu-cap", "1.5"], 1.5),  # ductility demand 1.94: collapses
    ("PACOIMA1-108", ["--mu-cap", "3"], 3.0),    # below the cap
    ("KERN1-16", [], None),                      # no cap, far from the zero-force point
]


@pytest.mark.parametrize("name, options, mu_cap", COLLAPSE_CASES)
def test_collapse_equals_the_batch_programs_line(tmp_path, name, options, mu_cap):
    status, out, err = run_program("batch", ["--record", name, "-q"] + options, tmp_path)
    assert status == 0, err
    line = next(s for s in out.splitlines() if s.startswith("Collapse:"))
    p = oscilab.Params()
    h = oscilab.time_history(p, oscilab.Record.catalogue(name), mu_cap=mu_cap)
    if line == "Collapse: no":
        assert not h.collapsed and h.collapse_time is None
    else:
        assert h.collapsed and line == f"Collapse: yes (t = {h.collapse_time:.3f} s)"
    if mu_cap is not None:
        # The end of the first interval whose |disp| passes mu_cap x Dy (mm).
        beyond = np.nonzero(np.abs(h.disp) > mu_cap * p.disp_yield * 1000)[0]
        assert h.collapsed == (len(beyond) > 0)
        if h.collapsed:
            assert h.collapse_time == h.time[beyond[0]]


def test_linear_run_never_collapses_and_mu_cap_is_checked(tmp_path):
    record = oscilab.Record.catalogue("PACOIMA1-108")
    h = oscilab.time_history(oscilab.Params(), record, linear=True, mu_cap=1.01)
    assert not h.collapsed and h.collapse_time is None
    status, _, err = run_program("batch", ["--mu-cap", "1", "-q"], tmp_path)
    assert status == 2 and "--mu-cap: 1 must be greater than 1" in err
    for bad in (1.0, 0.5, -2.0, float("nan")):
        with pytest.raises(ValueError, match="mu_cap: .* must be greater than 1"):
            oscilab.time_history(oscilab.Params(), record, mu_cap=bad)
