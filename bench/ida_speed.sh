#!/usr/bin/env bash
# oscilab-ida on the 20 catalogue records (12 runs each, In-Cycle (alpha) 0.3
# so that every record collapses within its runs): wall and CPU time (user +
# system) on 1 thread for each lane count, then on 1 and 2 threads at one
# lane count. Every run must write the same bytes.
#
#   bash bench/ida_speed.sh [BUILD_DIR] [extra oscilab-ida options]
#
# WIDTHS lists the lane counts (default "1 2 4 8"; OSCILAB_SIMD_WIDTH, capped
# by the processor); THREADS_WIDTH the lane count of the 1 and 2 thread runs
# (default: unset, the kernel's own). Each case runs REPEAT times (default
# 3); the median and the range are printed. On a machine shared with other
# programs the CPU time is the steadier figure. Needs /usr/bin/time
# (Debian's package time).
set -euo pipefail
records_dir=$(cd "$(dirname "$0")/../records" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
prog="$build/oscilab-ida"
repeat=${REPEAT:-3}
widths=${WIDTHS:-1 2 4 8}
threads_width=${THREADS_WIDTH:-default}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "path,scale" >suite.csv
for f in "$records_dir"/*.DAT; do echo "$f,1" >>suite.csv; done
[ "$(($(wc -l <suite.csv) - 1))" -eq 20 ] || { echo "expected 20 catalogue records" >&2; exit 1; }

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
range() { sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo "-" hi}'; }

# measure LABEL WIDTH THREADS [options]: REPEAT runs; prints the medians and
# ranges of wall and CPU time and checks the files against the first run's.
measure() {
  local label=$1 width=$2 threads=$3
  shift 3
  : >wall.txt
  : >cpu.txt
  for _ in $(seq "$repeat"); do
    if [ "$width" = default ]; then
      /usr/bin/time -f "%e %U %S" -o t.txt "$prog" -q --suite suite.csv --alpha 0.3 --runs 12 \
        --threads "$threads" --out run.csv --capacities run_cap.csv "$@"
    else
      OSCILAB_SIMD_WIDTH=$width /usr/bin/time -f "%e %U %S" -o t.txt "$prog" -q --suite suite.csv \
        --alpha 0.3 --runs 12 --threads "$threads" --out run.csv --capacities run_cap.csv "$@"
    fi
    awk '{print $1}' t.txt >>wall.txt
    awk '{print $2 + $3}' t.txt >>cpu.txt
    if [ -f ref.csv ]; then
      cmp run.csv ref.csv
      cmp run_cap.csv ref_cap.csv
    else
      mv run.csv ref.csv
      mv run_cap.csv ref_cap.csv
    fi
  done
  printf '%-28s wall %6s s (%s), CPU %6s s (%s)\n' "$label" "$(median <wall.txt)" \
    "$(range <wall.txt)" "$(median <cpu.txt)" "$(range <cpu.txt)"
  median <cpu.txt >"cpu_$label.txt"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, medians of $repeat runs"
for w in $widths; do measure "1 thread, $w lanes" "$w" 1 "$@"; done
measure "1 thread, $threads_width lanes" "$threads_width" 1 "$@"
measure "2 threads, $threads_width lanes" "$threads_width" 2 "$@"
runs=$(($(grep -vc '^#' ref.csv) - 1))
collapsed=$(grep -v '^#' ref_cap.csv | grep -c ',collapsed')
echo "20 records, $runs runs ($collapsed records collapsed); every run wrote the same files"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
