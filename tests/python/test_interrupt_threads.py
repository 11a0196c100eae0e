# Long calls release the GIL, stop on Ctrl-C with KeyboardInterrupt through
# the run's stop flag, and report progress from the calling thread.
import _thread
import os
import signal
import threading
import time

import pytest

import oscilab


def long_time_history():
    # 20 s of record at a time step of 1e-7 s: 2e8 substeps, tens of seconds.
    oscilab.time_history(oscilab.Params(time_step=1e-7), oscilab.Record.catalogue("PACOIMA1-108"))


def long_spectra():
    # Constant-ductility spectra over 100 periods: minutes of work.
    oscilab.spectra([oscilab.Record.catalogue("PACOIMA1-108")], oscillator="nonlinear",
                    periods="hi", ductility=[2, 4, 6], threads=1)


@pytest.mark.parametrize("send", [
    lambda: _thread.interrupt_main(),
    lambda: os.kill(os.getpid(), signal.SIGINT),
], ids=["interrupt_main", "SIGINT"])
@pytest.mark.parametrize("work", [long_time_history, long_spectra], ids=["time_history", "spectra"])
def test_ctrl_c_stops_a_long_call(send, work):
    sent = []

    def fire():
        sent.append(time.monotonic())
        send()

    timer = threading.Timer(0.3, fire)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            work()
        stopped = time.monotonic()
    finally:
        timer.cancel()
    assert sent, "the call ended before the signal: the work is too short to tell"
    # The work would run far longer than this: it was stopped, not finished.
    assert stopped - sent[0] < 5.0
    # The module works normally afterwards.
    h = oscilab.time_history(oscilab.Params(), oscilab.Record([0, 0.01], [0, 1]))
    assert len(h) == 1


def test_two_threads_compute_at_the_same_time():
    # Each thread notes when its call began and ended; with the GIL held
    # through a call, the two calls could not overlap.
    spans = {}
    barrier = threading.Barrier(2)
    record = oscilab.Record.catalogue("KERN1-16")

    def run(key):
        barrier.wait()
        begin = time.monotonic()
        oscilab.spectra([record], oscillator="nonlinear", periods="0.2:2:4", threads=1)
        spans[key] = (begin, time.monotonic())

    threads = [threading.Thread(target=run, args=(k,)) for k in "ab"]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    (a0, a1), (b0, b1) = spans["a"], spans["b"]
    overlap = min(a1, b1) - max(a0, b0)
    assert overlap > 0.5 * min(a1 - a0, b1 - b0)


def test_progress_callback():
    seen = []
    oscilab.spectra([oscilab.Record.catalogue("KERN1-16")], oscillator="nonlinear",
                    periods="0.2:2:10", threads=1, progress=seen.append)
    assert seen and seen[-1] == 1.0
    assert all(0 <= f <= 1 for f in seen) and seen == sorted(seen)

    # A time history of 2 million substeps (a fraction of a second or more):
    # the fractions never step back.
    seen.clear()
    oscilab.time_history(oscilab.Params(time_step=1e-5), oscilab.Record.catalogue("PACOIMA1-108"),
                         progress=seen.append)
    assert seen[-1] == 1.0 and seen == sorted(seen) and all(0 <= f <= 1 for f in seen)

    seen.clear()
    oscilab.time_history(oscilab.Params(), oscilab.Record([0, 0.01], [0, 1]), progress=seen.append)
    assert seen == [1.0]


def test_an_error_in_the_callback_stops_the_call():
    calls = []

    def progress(f):
        calls.append(f)
        raise RuntimeError("enough")

    begin = time.monotonic()
    with pytest.raises(RuntimeError, match="enough"):
        oscilab.time_history(oscilab.Params(time_step=1e-7),
                             oscilab.Record.catalogue("PACOIMA1-108"), progress=progress)
    assert len(calls) == 1 and time.monotonic() - begin < 5.0
