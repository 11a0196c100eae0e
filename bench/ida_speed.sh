#!/usr/bin/env bash
# Wall time of oscilab-ida on the 20 catalogue records (12 runs each,
# In-Cycle (alpha) 0.3 so that every record collapses within its runs) on 1
# and 2 threads. Both runs must write the same bytes.
#
#   bash bench/ida_speed.sh [BUILD_DIR] [extra oscilab-ida options]
#
# Each run is repeated REPEAT times (default 3) and the fastest counts: other
# programs on the machine only ever slow a run down.
set -euo pipefail
records_dir=$(cd "$(dirname "$0")/../records" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
prog="$build/oscilab-ida"
repeat=${REPEAT:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "path,scale" >suite.csv
for f in "$records_dir"/*.DAT; do echo "$f,1" >>suite.csv; done
[ "$(($(wc -l <suite.csv) - 1))" -eq 20 ] || { echo "expected 20 catalogue records" >&2; exit 1; }

fastest() {  # fastest wall time (s) of `repeat` runs of oscilab-ida "$@"
  local best=""
  for _ in $(seq "$repeat"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$prog" -q --suite suite.csv --alpha 0.3 --runs 12 "$@"
    t1=$(date +%s.%N)
    best=$(echo "$t0 $t1 ${best:-1e9}" | awk '{d = $2 - $1; print (d < $3 ? d : $3)}')
  done
  echo "$best"
}

t1=$(fastest --threads 1 --out one.csv --capacities one_cap.csv "$@")
t2=$(fastest --threads 2 --out two.csv --capacities two_cap.csv "$@")
cmp one.csv two.csv
cmp one_cap.csv two_cap.csv
runs=$(grep -vc '^#' one.csv)
runs=$((runs - 1))
collapsed=$(grep -v '^#' one_cap.csv | grep -c ',collapsed')
echo "20 records, $runs runs ($collapsed records collapsed), $(nproc) cores"
printf '1 thread:  %.2f s (%.1f ms per run)\n' "$t1" "$(echo "$t1 $runs" | awk '{print 1000 * $1 / $2}')"
printf '2 threads: %.2f s, speed-up %.2f; the files are the same\n' "$t2" \
  "$(echo "$t1 $t2" | awk '{print $1 / $2}')"
