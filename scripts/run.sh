#!/usr/bin/env bash
# Builds the two programs (oscilab, oscilab-batch; not the tests or the
# benchmarks, in the same build folder as scripts/test.sh) and starts the
# desktop program in a working folder where it writes its result files. Installs missing Debian packages first when run as
# root. Arguments are ignored; set OSCILAB_WORK_DIR to choose the folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=${OSCILAB_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target oscilab oscilab-batch
bin=$(cd "$build" && pwd)

# Results are written into a working folder of their own.
work=${OSCILAB_WORK_DIR:-$PWD/work}
mkdir -p "$work"
cd "$work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the desktop program needs a graphical session (DISPLAY is not set)." >&2
  echo "Under a virtual display: Xvfb :99 & DISPLAY=:99 bash scripts/run.sh" >&2
  echo "Without one, the command-line runner does the same analysis:" >&2
  echo "  (cd \"$work\" && \"$bin/oscilab-batch\" --record NRIDGE1-60)" >&2
  exit 1
fi
echo "Working folder: $work"
exec "$bin/oscilab"
