#!/usr/bin/env bash
# Speed-up of small suites on 2 MPI ranks against 1 (oscilab-spectra-mpi, one
# thread per rank) and on 2 threads against 1 (oscilab-spectra). Every pair of
# runs must write the same bytes; the goal is 1.8 times faster on the compute
# part.
#
#   bash bench/mpi_speedup.sh [BUILD_DIR] [CASE] [extra oscilab-spectra options]
#
# CASE (default hi4):
#   hi4   4 catalogue records, nonlinear oscillator, HI grid (100 periods)
#   lo4   the same records on the LO grid (20 periods)
#   mu20  the 20 catalogue records, nonlinear, HI grid, constant ductility 4
# e.g. `bash bench/mpi_speedup.sh build mu20 --set time-step=0.005` for a
# shorter run (the default time step is 0.0001 s). A run that ends with
# status 3 (constant-ductility rows that did not converge) counts: its files
# are written.
#
# Each run is repeated REPEAT times (default 3); the script prints every run's
# wall time and CPU time (user + system of the launcher and all its ranks,
# from /usr/bin/time, Debian's package `time`) and the medians. The compute
# part of an MPI run is its wall time less the launcher's start-up, measured
# as the median wall time of a trivial run of the same program under the same
# launcher (one catalogue record, one elastic period: a few milliseconds of
# work). On a machine shared with other work, the CPU times and the load
# printed at the end tell how far the wall times can be trusted.
set -euo pipefail
records_dir=$(cd "$(dirname "$0")/../records" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
case_name=hi4
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  case_name=$1
  shift
fi
repeat=${REPEAT:-3}
mpi="$build/oscilab-spectra-mpi"
single="$build/oscilab-spectra"
mpirun=${MPIRUN:-mpirun}
launch=("$mpirun" --oversubscribe)
[ "$(id -u)" -eq 0 ] && launch+=(--allow-run-as-root)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "path,scale" >suite.csv
case "$case_name" in
  lo4 | hi4)
    for r in KERN1-16 LOMA-P1-26 NRIDGE1-60 SANFERN1-25; do echo "$records_dir/$r.DAT,1" >>suite.csv; done
    grid=${case_name:0:2}
    study=(--suite suite.csv --oscillator nonlinear --periods "$grid")
    ;;
  mu20)
    for f in "$records_dir"/*.DAT; do echo "$f,1" >>suite.csv; done
    study=(--suite suite.csv --oscillator nonlinear --periods hi --ductility 4)
    ;;
  *)
    echo "unknown case $case_name (lo4, hi4 or mu20)" >&2
    exit 2
    ;;
esac
study+=(--quiet "$@")

# Runs "$@" REPEAT times; prints each run's "wall cpu" and leaves the medians
# in $med_wall and $med_cpu.
timed() {
  local label=$1
  shift
  : >runs.txt
  for ((i = 1; i <= repeat; i++)); do
    # Status 3: constant-ductility rows that did not converge (the files are
    # written all the same).
    /usr/bin/time -f "%e %U %S" -o t.txt "$@" >/dev/null 2>err.txt || {
      rc=$?
      [ "$rc" -eq 3 ] || { cat err.txt >&2; exit "$rc"; }
    }
    awk -v l="$label" -v i="$i" '{printf "%s, run %d: wall %.3f s, CPU %.3f s\n", l, i, $1, $2 + $3}' t.txt >&2
    awk '{print $1, $2 + $3}' t.txt >>runs.txt
  done
  med_wall=$(cut -d' ' -f1 runs.txt | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
  med_cpu=$(cut -d' ' -f2 runs.txt | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
  printf '%s: median wall %.3f s, median CPU %.3f s\n' "$label" "$med_wall" "$med_cpu"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a - b}'; }

echo "case $case_name: $(($(wc -l <suite.csv) - 1)) records, options: ${study[*]}"
timed "mpirun start-up (trivial run)" "${launch[@]}" -np 1 "$mpi" --record KERN1-16 --periods 1 \
  --quiet --out trivial.csv
startup=$med_wall
timed "1 rank" "${launch[@]}" -np 1 "$mpi" "${study[@]}" --threads 1 --out np1.csv
w1=$med_wall c1=$med_cpu
timed "2 ranks" "${launch[@]}" -np 2 "$mpi" "${study[@]}" --threads 1 --out np2.csv
w2=$med_wall c2=$med_cpu
cmp np1.csv np2.csv
timed "oscilab-spectra, 1 thread" "$single" "${study[@]}" --threads 1 --out t1.csv
t1=$med_wall u1=$med_cpu
timed "oscilab-spectra, 2 threads" "$single" "${study[@]}" --threads 2 --out t2.csv
t2=$med_wall u2=$med_cpu
cmp t1.csv t2.csv
cmp np1.csv t1.csv

echo "ranks: compute part (wall less start-up $startup s) $(less "$w1" "$startup") s / $(less "$w2" "$startup") s:" \
  "speed-up $(ratio "$(less "$w1" "$startup")" "$(less "$w2" "$startup")") (goal >= 1.8); CPU $c1 s / $c2 s"
echo "threads: wall $t1 s / $t2 s: speed-up $(ratio "$t1" "$t2") (goal >= 1.8); CPU $u1 s / $u2 s"
echo "every file identical; $(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
