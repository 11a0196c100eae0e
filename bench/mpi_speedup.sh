#!/usr/bin/env bash
# Speed-up of oscilab-spectra-mpi from 1 to 2 ranks (one thread each) on a
# suite of four catalogue records, nonlinear oscillator, HI grid (100
# periods): 400 tasks of one oscillator run each. Both runs must write the
# same bytes; the goal is a 2-rank run at least 1.8 times faster.
#
#   bash bench/mpi_speedup.sh [BUILD_DIR] [extra oscilab-spectra options]
#
# e.g. `bash bench/mpi_speedup.sh build --set time-step=0.0005` for a shorter
# run (the default time step is 0.0001 s). Each run is repeated REPEAT times
# (default 3) and the fastest counts: other programs on the machine only ever
# slow a run down.
set -euo pipefail
records_dir=$(cd "$(dirname "$0")/../records" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
prog="$build/oscilab-spectra-mpi"
mpirun=${MPIRUN:-mpirun}
launch=("$mpirun" --oversubscribe)
[ "$(id -u)" -eq 0 ] && launch+=(--allow-run-as-root)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
records=(KERN1-16 LOMA-P1-26 NRIDGE1-60 SANFERN1-25)
echo "path,scale" >suite.csv
for r in "${records[@]}"; do
  cp "$records_dir/$r.DAT" .
  echo "$r.DAT,1" >>suite.csv
done
study=(--suite suite.csv --oscillator nonlinear --periods hi --threads 1 --quiet "$@")

declare -A secs
for np in 1 2; do
  for ((i = 0; i < ${REPEAT:-3}; i++)); do
    start=$(date +%s.%N)
    "${launch[@]}" -np "$np" "$prog" "${study[@]}" --out "np$np.csv" >/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    printf '%d rank(s), run %d: %.2f s\n' "$np" "$((i + 1))" "$t"
    if [ -z "${secs[$np]:-}" ] || awk -v a="$t" -v b="${secs[$np]}" 'BEGIN { exit !(a < b) }'; then
      secs[$np]=$t
    fi
  done
  printf '%d rank(s): %.2f s (fastest)\n' "$np" "${secs[$np]}"
done
cmp np1.csv np2.csv
speedup=$(awk -v a="${secs[1]}" -v b="${secs[2]}" 'BEGIN { print a / b }')
printf 'speed-up: %.2f (goal >= 1.8); the files are identical\n' "$speedup"
echo "load average during the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
