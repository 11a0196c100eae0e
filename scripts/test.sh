#!/usr/bin/env bash
# Builds OSCILAB and runs every test. Installs missing Debian packages first
# when run as root.
#
# In CI (CI=true) the tracked sources must be formatted as .clang-format says,
# warnings are errors, and two more builds follow the normal one: the core,
# data, record, spectra, motion and collapse tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), and the sweep tests, which run
# periods on several threads, under ThreadSanitizer (build-tsan). Tests
# labelled "slow" (a million points, every catalogue record) are left out
# under the sanitizers; the normal build runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)
ci=${CI:-false}
werror=OFF
if [ "$ci" = true ]; then werror=ON; fi

if [ "$ci" = true ]; then
  # Every tracked source formatted with the committed .clang-format; the
  # output names each file and line that differs.
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
fi

build=${OSCILAB_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSCILAB_WARNINGS_AS_ERRORS=$werror -DOSCILAB_REQUIRE_MPI=ON -DOSCILAB_REQUIRE_PYTHON=ON
cmake --build "$build" -j"$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

if [ "$ci" != true ]; then exit 0; fi

# Sanitizer builds: no GUI, no benchmarks, no Python module; -O1 keeps the instrumented tests
# fast enough without hiding the faults the sanitizers look for.
sanitized() {  # folder, sanitizer flags, targets...
  local dir=$1 flags=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags -O1 -fno-omit-frame-pointer -fno-sanitize-recover=all" \
    -DOSCILAB_BUILD_GUI=OFF -DOSCILAB_BUILD_BENCH=OFF -DOSCILAB_BUILD_PYTHON=OFF \
    -DOSCILAB_WARNINGS_AS_ERRORS=ON
  cmake --build "$dir" -j"$jobs" --target "$@"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitized build-asan "-fsanitize=address,undefined" \
  oscilab_core_tests data_tests records_tests spectra_tests motion_tests collapse_tests
# Only the test programs built here: not the MPI program's tests nor the
# installation and package tests (label "package"), which need every program,
# nor the placeholders CTest keeps for test programs this build does not make
# (the programs' own tests).
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE "slow|package" \
  -E "^spectra_mpi|^Install\\.|_NOT_BUILT$")

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
sanitized build-tsan "-fsanitize=thread" oscilab_core_tests spectra_tests
(cd build-tsan && ctest --output-on-failure -j"$jobs" \
  -R "Sweep|Parallel|Cancel|Stopped|Threads|Scheduler|StudyFailure" \
  -E "^spectra_mpi|^Install\\.|_NOT_BUILT$")
