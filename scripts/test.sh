#!/usr/bin/env bash
# Builds OSCILAB and runs every test. Installs missing Debian packages first
# when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=${OSCILAB_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSCILAB_REQUIRE_MPI=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
