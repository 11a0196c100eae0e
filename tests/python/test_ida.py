# ida: the collapse capacities of oscilab-ida's --capacities file, value for
# value, and its messages for bad input.
import os

import numpy as np
import pytest

import oscilab
from conftest import read_csv_columns, run_program

KERN = os.path.join(os.path.dirname(__file__), "..", "..", "records", "KERN1-16.DAT")

# (program options, ida keywords): a censored suite, and one that collapses
# under a ductility cap with a record scaled by its suite.
CASES = [
    (["--runs", "8"], {"runs": 8}),
    (["--runs", "14", "--mu-cap", "4", "--im", "sa:0.5", "--im-damping", "2", "--tolerance",
      "0.05", "--threads", "2"],
     {"runs": 14, "mu_cap": 4, "im": "sa:0.5", "im_damping": 2, "tolerance": 0.05,
      "threads": 2}),
    (["--runs", "6", "--im", "pga", "--im-start", "0.3", "--im-step", "0.5", "--im-max", "2",
      "--set", "mass=150000"],
     {"runs": 6, "im": "pga", "im_start": 0.3, "im_step": 0.5, "im_max": 2,
      "params": oscilab.Params(mass=150000)}),
]


@pytest.mark.parametrize("options, keywords", CASES)
def test_capacities_equal_the_programs_file(tmp_path, options, keywords):
    kern = os.path.abspath(KERN)
    (tmp_path / "suite.csv").write_text(f"path,scale\n{kern},2\n")
    status, _, err = run_program("ida", ["PACOIMA1-108", "--suite", "suite.csv", "-q",
                                         "--capacities", "c.csv"] + options, tmp_path)
    assert status == 0, err
    want = read_csv_columns(tmp_path / "c.csv")
    records = [oscilab.Record.catalogue("PACOIMA1-108"), oscilab.Record.from_file(kern).scaled(2)]
    got = oscilab.ida(records, **keywords)
    assert list(got) == list(want)
    assert got["record"].tolist() == ["PACOIMA1-108", kern] == want["record"]
    assert got["status"].tolist() == want["status"]
    assert got["runs"].dtype == np.int64 and got["runs"].tolist() == [int(x) for x in want["runs"]]
    for column in list(want)[1:-2]:  # an empty field is nan
        expected = [float(x) if x else np.nan for x in want[column]]
        np.testing.assert_array_equal(got[column], expected, err_msg=column)


# (program options, ida keywords, message after the option's name)
ERRORS = [
    (["--runs", "2"], {"runs": 2}, ': "2" is not a whole number of runs from 3 to 999999'),
    (["--mu-cap", "1"], {"mu_cap": 1}, ": 1 must be greater than 1"),
    (["--tolerance", "1"], {"tolerance": 1},
     ": 1 must be between 0 and 1 (a fraction of the IM)"),
    (["--im", "pga", "--im-damping", "3"], {"im": "pga", "im_damping": 3}, ": pga has no damping"),
    (["--im-start", "0"], {"im_start": 0}, ": 0 must be greater than 0"),
]


@pytest.mark.parametrize("options, keywords, message", ERRORS)
def test_bad_input_raises_the_programs_message(tmp_path, options, keywords, message):
    status, _, err = run_program("ida", ["PACOIMA1-108", "-q"] + options, tmp_path)
    assert status == 2 and message in err
    with pytest.raises(ValueError) as e:
        oscilab.ida(oscilab.Record.catalogue("PACOIMA1-108"), **keywords)
    assert message in str(e.value)
