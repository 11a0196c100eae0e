# measures, process and fourier: the numbers of oscilab-record's files, value
# for value (their shortest round-trip numbers parse back to the same
# doubles), and its messages for bad input.
import numpy as np
import pytest

import oscilab
from conftest import read_csv_columns, run_program


def record_program(tmp_path, args):
    status, _, err = run_program("record", args + ["-q"], tmp_path)
    assert status == 0, err


def pairs(path):
    """The processed record of oscilab-record process: (times, accelerations)."""
    rows = [line.split(",") for line in open(path) if line.strip() and not line.startswith("#")]
    return [float(r[0]) for r in rows], [float(r[1]) for r in rows]


@pytest.mark.parametrize("threshold", [0.05, 0.1])
def test_measures_equal_the_programs_table(tmp_path, threshold):
    record_program(tmp_path, ["measures", "--record", "KERN1-16", "--record", "PACOIMA1-108",
                              "--scale", "0.5", "--threshold", str(threshold), "--out", "m.csv"])
    want = read_csv_columns(tmp_path / "m.csv")
    records = [oscilab.Record.catalogue("KERN1-16"),
               oscilab.Record.catalogue("PACOIMA1-108").scaled(0.5)]
    got = oscilab.measures(records, threshold=threshold)
    assert list(got) == list(want)
    assert got["record"].tolist() == want["record"]
    assert got["points"].dtype == np.int64
    for column in list(want)[1:]:
        assert got[column].tolist() == [float(x) for x in want[column]], column
    # One record alone is one row of the same numbers.
    one = oscilab.measures(records[1], threshold=threshold)
    assert one["pga_g"].tolist() == [float(want["pga_g"][1])]


# (program options, process keywords)
PROCESS_CASES = [
    (["--bandpass", "0.1,20"], {"bandpass": (0.1, 20)}),
    (["--highpass", "0.2", "--order", "3", "--causal", "--trim-pads", "--baseline", "1"],
     {"highpass": 0.2, "order": 3, "causal": True, "trim_pads": True, "baseline": 1}),
    (["--cut-arias", "5:95", "--baseline", "velocity:2", "--lowpass", "10",
      "--resample", "0.025"],
     {"cut_arias": (5, 95), "baseline": "velocity:2", "lowpass": 10, "resample": 0.025}),
    (["--cut", "1:6.5", "--resample", "0.005"], {"cut": (1, 6.5), "resample": 0.005}),
]


@pytest.mark.parametrize("options, keywords", PROCESS_CASES)
def test_process_equals_the_programs_record(tmp_path, options, keywords):
    record_program(tmp_path, ["process", "--record", "PACOIMA1-108"] + options
                   + ["--out", "p.csv"])
    time, acc = pairs(tmp_path / "p.csv")
    r = oscilab.process(oscilab.Record.catalogue("PACOIMA1-108"), **keywords)
    assert r.time.tolist() == time
    assert r.acc.tolist() == acc
    assert r.path is None and r.scale == 1


@pytest.mark.parametrize("smooth, pad", [(None, False), (20.0, True)])
def test_fourier_equals_the_programs_spectrum(tmp_path, smooth, pad):
    options = (["--smooth", f"konno-ohmachi:{smooth:g}"] if smooth else []) + (
        ["--pad-to-power-of-two"] if pad else [])
    record_program(tmp_path, ["fourier", "--record", "KERN1-16", "--out", "f.csv"] + options)
    want = read_csv_columns(tmp_path / "f.csv")
    got = oscilab.fourier(oscilab.Record.catalogue("KERN1-16"), smooth, pad_to_power_of_two=pad)
    assert ["record"] + list(got) == list(want)
    for column in got:
        assert got[column].tolist() == [float(x) for x in want[column]], column


# (program arguments, process keywords or None for measures/fourier, the
# message's text after the option's name)
ERRORS = [
    (["process", "--lowpass", "60"], {"lowpass": 60}, "Nyquist"),
    (["process", "--bandpass", "5,1"], {"bandpass": (5, 1)},
     ": the corners are reversed (give the lower first)"),
    (["process", "--highpass", "-1"], {"highpass": -1}, ": the corner -1 Hz must be above 0"),
    (["process", "--baseline", "4"], {"baseline": 4},
     ': "4" is not an order 0 to 3 (or velocity:N, N 1 to 3)'),
    (["process", "--order", "9", "--lowpass", "5"], {"order": 9, "lowpass": 5},
     ': "9" is not an order from 1 to 8'),
    (["process", "--causal"], {"causal": True},
     ": only with a filter (highpass, lowpass or bandpass)"),
    (["process", "--cut", "5:2"], {"cut": (5, 2)}, ": the start must come before the end"),
    (["process", "--cut-arias", "5:120"], {"cut_arias": (5, 120)},
     ": give 0 <= P1 < P2 <= 100 (% of the Arias intensity)"),
    (["process"], {}, "process: no processing step given"),
]


@pytest.mark.parametrize("args, keywords, message", ERRORS)
def test_bad_processing_raises_the_programs_message(tmp_path, args, keywords, message):
    status, _, err = run_program("record", args[:1] + ["--record", "PACOIMA1-108"] + args[1:]
                                 + ["--out", "p.csv"], tmp_path)
    assert status == 2 and message.replace("highpass, lowpass or bandpass",
                                           "--highpass, --lowpass or --bandpass") in err
    with pytest.raises(ValueError) as e:
        oscilab.process(oscilab.Record.catalogue("PACOIMA1-108"), **keywords)
    assert message in str(e.value)
    assert not (tmp_path / "p.csv").exists()


@pytest.mark.parametrize("keywords", [{"bandpass": 5}, {"cut": (1, 2, 3)}, {"cut_arias": "5:95"}])
def test_a_pair_that_is_not_two_numbers(keywords):
    name = next(iter(keywords))
    with pytest.raises(ValueError, match=f"^{name}: give two numbers$"):
        oscilab.process(oscilab.Record.catalogue("PACOIMA1-108"), **keywords)


def test_bad_measures_and_fourier_input():
    zero = oscilab.Record([0, 0.01, 0.02], [0, 0, 0], name="quiet")
    with pytest.raises(ValueError, match="^quiet: "):  # durations of an all-zero record
        oscilab.measures([zero])
    with pytest.raises(ValueError, match="threshold: 0 must be a positive number"):
        oscilab.measures(oscilab.Record.catalogue("KERN1-16"), threshold=0)
    uneven = oscilab.Record([0, 0.01, 0.03], [0, 1, 0], name="uneven")
    with pytest.raises(ValueError, match="^uneven: "):
        oscilab.fourier(uneven)
    with pytest.raises(ValueError, match="smooth: the bandwidth B -1 must be above 0"):
        oscilab.fourier(oscilab.Record.catalogue("KERN1-16"), -1)
