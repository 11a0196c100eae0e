# spectra: the columns equal oscilab-spectra's CSV value for value, in its
# row order, for every kind of spectrum; records made from arrays give the
# numbers of their files; bad options raise ValueError with the message.
import numpy as np
import pytest

import oscilab
from conftest import read_csv_columns, run_program

TEXT_COLUMNS = {"record", "status"}

# (program options, spectra keywords, records with scales)
CASES = [
    (["--damping", "2,5", "--periods", "lo"], dict(damping=[2, 5], periods="lo"),
     [("PACOIMA1-108", 1), ("KERN1-16", 2)]),
    (["--peaks", "samples", "--periods", "0.05:3:12:log"],
     dict(peaks="samples", periods="0.05:3:12:log"), [("KERN1-16", 1)]),
    (["--oscillator", "linear", "--periods", "0.3,1.2"],
     dict(oscillator="linear", periods=[0.3, 1.2]), [("PACOIMA1-108", 1)]),
    (["--oscillator", "nonlinear", "--set", "mass=200000", "--periods", "0.5,1"],
     dict(oscillator="nonlinear", params=oscilab.Params(mass=200000), periods=[0.5, 1]),
     [("PACOIMA1-108", 1)]),
    (["--oscillator", "nonlinear", "--ductility", "2,4", "--periods", "1"],
     dict(oscillator="nonlinear", ductility=[2, 4], periods="1"),
     [("PACOIMA1-108", 1), ("PACOIMA1-108", 0.5)]),
]


def program_columns(tmp_path, options, records):
    args = []
    for name, scale in records:
        args += ["--record", name] + (["--scale", repr(scale)] if scale != 1 else [])
    status, _, err = run_program("spectra", args + options + ["--out", "s.csv", "-q"], tmp_path)
    assert status in (0, 3), err
    return read_csv_columns(tmp_path / "s.csv")


def assert_same_columns(got, want):
    assert list(got) == list(want)  # the CSV's columns, in its order
    for name, texts in want.items():
        values = got[name]
        assert len(values) == len(texts), name
        if name in TEXT_COLUMNS:
            assert list(values) == texts, name
        elif name == "converged":
            assert [int(v) for v in values] == [int(t) for t in texts]
        else:
            # Shortest round-trip texts: equal doubles, nan for an empty field.
            expected = np.array([float(t) if t else np.nan for t in texts])
            assert np.array_equal(np.asarray(values, dtype=float), expected, equal_nan=True), name


@pytest.mark.parametrize("options, keywords, records", CASES)
def test_equals_the_programs_csv(tmp_path, options, keywords, records):
    want = program_columns(tmp_path, options, records)
    recs = [oscilab.Record.catalogue(n).scaled(s) if s != 1 else oscilab.Record.catalogue(n)
            for n, s in records]
    assert_same_columns(oscilab.spectra(recs, **keywords), want)


def test_records_from_arrays_and_files_give_the_same_numbers(tmp_path):
    cat = oscilab.Record.catalogue("KERN1-16")
    mine = oscilab.Record(cat.time, cat.acc * 1.5, name="mine")
    (tmp_path / "k.txt").write_text("".join(f"{t!r} {a!r}\n" for t, a in zip(cat.time, cat.acc)))
    by_path = oscilab.spectra(str(tmp_path / "k.txt"), periods="0.2,0.9")  # one path
    by_record = oscilab.spectra(cat, periods="0.2,0.9")
    arrays = oscilab.spectra([mine], periods="0.2,0.9")
    scaled = oscilab.spectra([cat.scaled(1.5)], periods="0.2,0.9")
    for k in ("sd_mm", "sv_mm_s", "sa_g", "psv_mm_s", "psa_g"):
        assert np.array_equal(by_path[k], by_record[k])
        # 1.5 x the file's accelerations, whether the product is taken here
        # or by the study's scale.
        assert np.array_equal(arrays[k], scaled[k])
    assert arrays["record"].tolist() == ["mine", "mine"]
    assert arrays["scale"].tolist() == [1, 1] and scaled["scale"].tolist() == [1.5, 1.5]


def test_thread_count_does_not_change_the_numbers():
    r = oscilab.Record.catalogue("KERN1-16")
    one = oscilab.spectra([r], oscillator="nonlinear", periods="0.2:2:6", threads=1)
    two = oscilab.spectra([r], oscillator="nonlinear", periods="0.2:2:6", threads=2)
    for k in one:
        assert np.array_equal(one[k], two[k]), k


@pytest.mark.parametrize("keywords, message", [
    (dict(oscillator="plastic"), '"plastic" is not elastic, linear or nonlinear'),
    (dict(periods="0:1:5"), "--periods"),
    (dict(periods=[1, 1]), "--periods"),
    (dict(damping=[100]), "outside 0 to 100 %"),
    (dict(ductility=[2]), "constant-ductility spectra need --oscillator nonlinear"),
    (dict(oscillator="nonlinear", ductility=[1]), "targets must be > 1"),
    (dict(peaks="maxima"), '"maxima" is not steps or samples'),
    (dict(oscillator="nonlinear", params=oscilab.Params(stiffness=0)), "stiffness is 0"),
])
def test_bad_options_raise_value_error(keywords, message):
    with pytest.raises(ValueError, match=message):
        oscilab.spectra([oscilab.Record.catalogue("KERN1-16")], **keywords)


def test_missing_record_file_raises_os_error(tmp_path):
    with pytest.raises(OSError, match="nothing.txt"):
        oscilab.spectra([str(tmp_path / "nothing.txt")])


def test_frame_needs_pandas():
    try:
        import pandas  # noqa: F401
    except ImportError:
        with pytest.raises(ImportError, match="pandas"):
            oscilab.spectra_frame([oscilab.Record.catalogue("KERN1-16")])
        return
    f = oscilab.spectra_frame([oscilab.Record.catalogue("KERN1-16")], periods=[0.5, 1])
    assert list(f.columns)[:4] == ["record", "scale", "damping_pct", "period_s"] and len(f) == 2


def test_statistics_equal_the_programs_stats_file(tmp_path):
    args = ["--record", "PACOIMA1-108", "--record", "KERN1-16", "--scale", "2", "--record",
            "NRIDGE1-60", "--damping", "2,5", "--periods", "0.2:2:7", "--stats", "st.csv",
            "--out", "s.csv", "-q"]
    status, _, err = run_program("spectra", args, tmp_path)
    assert status == 0, err
    want = read_csv_columns(tmp_path / "st.csv")
    suite = [oscilab.Record.catalogue("PACOIMA1-108"), oscilab.Record.catalogue("KERN1-16").scaled(2),
             oscilab.Record.catalogue("NRIDGE1-60")]
    got = oscilab.spectra_stats(suite, damping=[2, 5], periods="0.2:2:7")
    assert got["quantity"].tolist() == want["quantity"] and got["n"].tolist() == [3] * len(got["n"])
    assert_same_columns({k: v for k, v in got.items() if k != "quantity"},
                        {k: v for k, v in want.items() if k != "quantity"})
    # The median column is the lognormal median of the rows: exp(mean ln x),
    # worked here from spectra()'s rows.
    rows = oscilab.spectra(suite, damping=[2, 5], periods="0.2:2:7")
    psa = rows["psa_g"].reshape(3, 2, 7)  # record, damping, period
    median = got["median"][got["quantity"] == "psa_g"].reshape(2, 7)
    assert np.allclose(median, np.exp(np.log(psa).mean(axis=0)), rtol=1e-14, atol=0)
