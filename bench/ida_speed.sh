#!/usr/bin/env bash
# Wall time of oscilab-ida on the 20 catalogue records (12 runs each,
# In-Cycle (alpha) 0.3 so that every record collapses within its runs) on 1
# and 2 threads. Both runs must write the same bytes.
#
#   bash bench/ida_speed.sh [BUILD_DIR] [extra oscilab-ida options]
#
# Each run is repeated REPEAT times (default 3) and the fastest counts: other
# programs on the machine only ever slow a run down. Needs /usr/bin/time
# (Debian's package time).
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

fastest() {  # "wall cpu" (s) of the fastest of `repeat` runs of oscilab-ida "$@"
  local best="1e9 0"
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f "%e %U %S" -o t.txt "$prog" -q --suite suite.csv --alpha 0.3 --runs 12 "$@"
    best=$(awk -v b="$best" '{split(b, x, " "); if ($1 < x[1]) print $1, $2 + $3; else print b}' t.txt)
  done
  echo "$best"
}

read -r w1 c1 < <(fastest --threads 1 --out one.csv --capacities one_cap.csv "$@")
read -r w2 c2 < <(fastest --threads 2 --out two.csv --capacities two_cap.csv "$@")
cmp one.csv two.csv
cmp one_cap.csv two_cap.csv
runs=$(($(grep -vc '^#' one.csv) - 1))
collapsed=$(grep -v '^#' one_cap.csv | grep -c ',collapsed')
echo "20 records, $runs runs ($collapsed records collapsed), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo "1 thread:  wall $w1 s, CPU $c1 s ($(awk -v c="$c1" -v n="$runs" 'BEGIN {printf "%.1f", 1000 * c / n}') ms per run)"
echo "2 threads: wall $w2 s, CPU $c2 s; wall speed-up $(awk -v a="$w1" -v b="$w2" 'BEGIN {printf "%.2f", a / b}'); the files are the same"
