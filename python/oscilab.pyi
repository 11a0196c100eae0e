"""OSCILAB from Python: time histories, energies and response spectra of the
degrading, pinching single-degree-of-freedom oscillator, with numpy arrays and
the numbers of the command-line programs (oscilab-batch, oscilab-spectra).

Long calls (time_history, spectra, ida) release the GIL, run on a worker thread,
stop on Ctrl-C with KeyboardInterrupt, and call an optional
progress(fraction) callback from the calling thread.

Errors: ValueError for a bad parameter, option, record or arithmetic fault,
OSError for a file that cannot be read, each with the programs' message.
"""

import os
from typing import Callable, Dict, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

Progress = Optional[Callable[[float], object]]
PathLike = Union[str, "os.PathLike[str]"]

class Params:
    """The oscillator's eighteen inputs, in SI units with forces in MN.

    Params() holds the defaults; keywords change some: Params(mass=2e5).
    A number is taken as it is; a text is read as ``--set NAME=TEXT`` reads
    it. Unknown names and texts that are not numbers raise ValueError.
    """

    stiffness: float
    """Stiffness (MN/m)."""
    mass: float
    """Mass (kg)."""
    damping: float
    """Damping Ratio (% of critical)."""
    disp_peak: float
    """Displacement @ Peak (m)."""
    peak_resistance: float
    """Peak Resistance (MN)."""
    time_step: float
    """Time Step (s) of the integration."""
    disp_yield: float
    """Displacement @ Yield (m)."""
    shape1: float
    """Shape Property # 1."""
    resistance_sf: float
    """Resistance SF."""
    shape2: float
    """Shape Property # 2."""
    pinch1: float
    pinch2: float
    pinch3: float
    pinch4: float
    pinch5: float
    global_stiffness: float
    """Global stiffness degradation."""
    cyclic: float
    """Cyclic degradation."""
    alpha: float
    """In-Cycle (alpha)."""

    def __init__(self, **values: Union[float, str]) -> None: ...
    @staticmethod
    def from_input_file(path: PathLike) -> "Params":
        """The parameters of an input data file (alpha at its default), as
        ``--input`` reads them; OSError/ValueError naming the file."""
    def set(self, assignment: str) -> None:
        """Sets one input from 'NAME=VALUE', as --set does (NAME with '-')."""
    def check(self, linear: bool = False) -> None:
        """Raises ValueError when the parameters cannot drive a time history."""
    @staticmethod
    def names() -> list[str]:
        """The attribute names, in the order of the parameter listing."""
    def to_dict(self) -> Dict[str, float]: ...
    def __eq__(self, other: object) -> bool: ...

class Record:
    """A ground record: times (s) and ground accelerations (m/s^2)."""

    def __init__(self, time: npt.ArrayLike, acc: npt.ArrayLike, name: str = "array") -> None:
        """A record from arrays, checked as a record file is: at least two
        points, finite values, strictly increasing times (ValueError naming
        the point). The arrays are copied."""
    @staticmethod
    def from_file(path: PathLike) -> "Record":
        """Reads pairs 'time, acceleration' (s, m/s^2) or a PEER NGA AT2 file
        (g). OSError when it cannot be read, ValueError when malformed."""
    @staticmethod
    def catalogue(name: str) -> "Record":
        """A catalogue record by name, e.g. 'PACOIMA1-108': NAME.DAT in the
        current folder, else among the installed records."""
    @staticmethod
    def catalogue_names() -> list[str]: ...
    @property
    def time(self) -> npt.NDArray[np.float64]:
        """Times (s): a read-only view of the record's memory, valid after
        the record object is gone."""
    @property
    def acc(self) -> npt.NDArray[np.float64]:
        """Ground accelerations (m/s^2): a read-only view, like time."""
    @property
    def dt(self) -> float:
        """The first interval (s)."""
    @property
    def duration(self) -> float:
        """Last time - first time (s)."""
    @property
    def pga(self) -> float:
        """Peak |acceleration| in g (g = 9.81 m/s^2)."""
    @property
    def name(self) -> str: ...
    @property
    def path(self) -> Optional[os.PathLike[str]]:
        """The record's file, or None for a record made from arrays."""
    @property
    def scale(self) -> float:
        """The factor applied to the file's accelerations."""
    def scaled(self, factor: float) -> "Record":
        """A new record with every acceleration multiplied by factor (> 0)."""
    def __len__(self) -> int: ...

class TimeHistory:
    """One line per record interval, in the units of the result files."""

    @property
    def time(self) -> npt.NDArray[np.float64]:
        """End time of each interval (s)."""
    @property
    def disp(self) -> npt.NDArray[np.float64]:
        """Relative displacement (mm)."""
    @property
    def acc(self) -> npt.NDArray[np.float64]:
        """Total acceleration of the mass (g)."""
    @property
    def force(self) -> npt.NDArray[np.float64]:
        """Hysteretic restoring force (kN); force against disp are the loops."""
    @property
    def energy(self) -> npt.NDArray[np.float64]:
        """Energies (kJ), shape (lines, 4): E_I (relative input), E_K
        (kinetic), E_D (damping), E_S (spring)."""
    @property
    def peak_disp(self) -> float:
        """Peak |relative displacement| (mm)."""
    @property
    def ductility(self) -> Optional[float]:
        """peak_disp / Displacement @ Yield; None for a linear run."""
    @property
    def period(self) -> float:
        """Natural period of the entered stiffness and mass (s)."""
    @property
    def frequency(self) -> float:
        """(Hz)"""
    @property
    def circular_frequency(self) -> float:
        """(rad/s)"""
    @property
    def balance_error(self) -> float:
        """Largest |E_I - (E_K + E_D + E_S)| over the largest E_I (fraction)."""
    @property
    def collapsed(self) -> bool:
        """Whether |disp| passed the collapse limit: the zero-force point of
        the post-peak line, or mu_cap x Displacement @ Yield when nearer
        (always False for a linear run)."""
    @property
    def collapse_time(self) -> Optional[float]:
        """End of the first interval beyond the collapse limit (s); None
        without collapse."""
    @property
    def linear(self) -> bool: ...
    def __len__(self) -> int: ...

def time_history(
    params: Params,
    record: Record,
    linear: bool = False,
    *,
    mu_cap: Optional[float] = None,
    progress: Progress = None,
) -> TimeHistory:
    """Integrates the oscillator over the whole record (linear=True: the
    LINEAR analysis type, Kappa fixed). The numbers equal oscilab-batch's
    result files. mu_cap (> 1): a ductility demand above it also counts as
    collapse (ValueError otherwise)."""

def spectra(
    records: Union[Record, Sequence[Union[Record, PathLike]]],
    oscillator: str = "elastic",
    damping: Union[None, float, Sequence[float]] = None,
    periods: Union[str, Sequence[float]] = "lo",
    ductility: Union[None, float, Sequence[float]] = None,
    params: Optional[Params] = None,
    peaks: Optional[str] = None,
    threads: int = 0,
    *,
    scan_step: Optional[float] = None,
    accept_nonmonotonic: bool = False,
    keep_loop_shape: bool = False,
    progress: Progress = None,
) -> Dict[str, np.ndarray]:
    """Response spectra, as oscilab-spectra computes them.

    oscillator: 'elastic', 'linear' or 'nonlinear'. damping: % of critical
    (default 5 for elastic, the parameters' damping otherwise). periods: a
    grid text ('lo', 'hi', 'TMIN:TMAX:N', 'TMIN:TMAX:N:log') or a list of
    seconds. ductility: constant-ductility targets (nonlinear only).
    peaks: 'steps' or 'samples' (None: steps for elastic, samples for linear
    and nonlinear, as oscilab-spectra takes them).
    threads: 0 for one per hardware thread (the numbers do not depend on it).

    Returns the CSV's columns by name, in its row order (record, damping,
    [target,] period): 'record' and 'status' are arrays of str, 'trials'
    int64, 'converged' bool, the rest float64 with their units in the name
    (sd_mm, sa_g, ...).
    """

def spectra_stats(
    records: Union[Record, Sequence[Union[Record, PathLike]]],
    oscillator: str = "elastic",
    damping: Union[None, float, Sequence[float]] = None,
    periods: Union[str, Sequence[float]] = "lo",
    ductility: Union[None, float, Sequence[float]] = None,
    params: Optional[Params] = None,
    peaks: Optional[str] = None,
    threads: int = 0,
    *,
    scan_step: Optional[float] = None,
    accept_nonmonotonic: bool = False,
    keep_loop_shape: bool = False,
    progress: Progress = None,
) -> Dict[str, np.ndarray]:
    """The statistics over the records of spectra(...) with the same
    arguments: the columns of oscilab-spectra's --stats file (damping_pct,
    period_s, [mu_target,] quantity, mean, std, median, sigma_ln, p16, p84, n)
    in its row order. 'quantity' is an array of str, 'n' int64."""

def spectra_frame(*args: object, **kwargs: object) -> "pandas.DataFrame":  # type: ignore[name-defined]
    """spectra(...) as a pandas DataFrame; ImportError without pandas."""

def measures(
    records: Union[Record, Sequence[Record]], threshold: float = 0.05
) -> Dict[str, np.ndarray]:
    """Intensity measures, as oscilab-record measures computes them: the
    columns of its measures.csv by name (record, scale, points, dt_s,
    duration_s, pga_g, pgv_m_s, ...), one row per record. 'record' is an
    array of str, 'points' int64, the rest float64. threshold (g): the level
    of the bracketed and uniform durations. ValueError for an all-zero
    record."""

def process(
    record: Record,
    *,
    baseline: Union[None, int, str] = None,
    highpass: Optional[float] = None,
    lowpass: Optional[float] = None,
    bandpass: Optional[Tuple[float, float]] = None,
    order: int = 4,
    causal: bool = False,
    trim_pads: bool = False,
    cut: Optional[Tuple[float, float]] = None,
    cut_arias: Optional[Tuple[float, float]] = None,
    resample: Optional[float] = None,
) -> Record:
    """The record processed as oscilab-record process does it, in this
    order: resample to a finer step, cut (t1, t2) s or cut_arias (p1, p2) %
    of the Arias intensity, baseline (order 0-3, or 'velocity:N' with N 1-3),
    the Butterworth filter (highpass f, lowpass f or bandpass (f1, f2) Hz;
    order poles 1-8; zero phase unless causal; the zero pads kept unless
    trim_pads), resample to a coarser step. ValueError with the program's
    message for a step the record does not allow."""

def fourier(
    record: Record, smooth: Optional[float] = None, *, pad_to_power_of_two: bool = False
) -> Dict[str, np.ndarray]:
    """The Fourier amplitude spectrum |FFT(a)| dt of an evenly spaced record,
    as oscilab-record fourier writes it: frequency_hz, fas_m_s (m/s) and,
    with smooth=B, fas_smoothed_m_s (Konno-Ohmachi window, bandwidth B)."""

def ida(
    records: Union[Record, Sequence[Record]],
    params: Optional[Params] = None,
    im: str = "sa",
    runs: int = 12,
    *,
    mu_cap: Optional[float] = None,
    im_damping: Optional[float] = None,
    im_start: float = 0.1,
    im_step: float = 0.1,
    tolerance: float = 0.01,
    im_max: Optional[float] = None,
    threads: int = 0,
    progress: Progress = None,
) -> Dict[str, np.ndarray]:
    """Incremental dynamic analysis of the NONLINEAR oscillator of params
    (default parameters when None) to collapse, as oscilab-ida traces each
    record (hunt & fill, at most `runs` runs, 3 or more): the columns of its
    --capacities file by name (record, im1, scale_noncollapse,
    scale_collapse, im_noncollapse, im_collapse, runs, status), one row per
    record; a field that does not apply is nan. im: 'sa' (at the
    oscillator's initial period), 'sa:T' or 'pga' (g); im_damping: % of
    critical of sa (default 5). A file record scaled once counts its scale
    as the suite's factor (im1 = scale x the file's IM). mu_cap (> 1): a
    ductility demand above it also counts as collapse. im_max: the highest
    IM run (default 100 x each record's im1). threads: 0 for one per
    hardware thread (the numbers do not depend on it). ValueError with the
    program's message for a bad value or a study that cannot collapse."""
