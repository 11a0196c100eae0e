#!/usr/bin/env bash
# Builds OSCILAB and runs its main job. Installs missing Debian packages first
# when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=${OSCILAB_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

# Results are written into a working folder of their own.
work=${OSCILAB_WORK_DIR:-$PWD/work}
mkdir -p "$work"
cd "$work"
exec "$OLDPWD/$build/oscilab-batch" --record NRIDGE1-60 "$@"
