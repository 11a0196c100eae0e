#!/usr/bin/env bash
# The elastic spectrum of one record as a whole oscilab-spectra process: the
# `hi` grid (100 periods) x 3 dampings of a 7849-point record at 0.005 s whose
# times are written with 3 decimals (so the intervals differ in their last
# bits), against a run of one period and one damping of the same record (the
# program's start-up, reading the record and its SHA-256). The difference is
# the compute of the spectrum.
#
#   bash bench/elastic_spectra.sh [BUILD_DIR] [RUNS]
#
# Prints the wall and CPU time (user + system) of each kind of run, median and
# fastest of RUNS (default 30), alternated, and with valgrind installed the
# instructions of each (callgrind; valgrind runs no AVX-512, so the elastic
# lanes are 4 wide there). The machine's load is printed at the end: on a
# shared machine the CPU times are the figures to trust.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-30}
prog="$build/oscilab-spectra"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Three sines under a rising and decaying envelope (m/s^2).
awk 'BEGIN { for (i = 0; i < 7849; i++) { t = i * 0.005;
  a = 0.25 * sin(6.2832 * 1.3 * t) + 0.15 * sin(6.2832 * 3.7 * t + 1) + 0.05 * sin(6.2832 * 11 * t);
  printf "%.3f,%.6f\n", t, a * exp(-0.05 * t) * (1 - exp(-2 * t)) } }' >rec.txt

spectrum=("$prog" --record-file rec.txt --periods hi --damping 2,5,10 --threads 1 --quiet --out s.csv)
one=("$prog" --record-file rec.txt --periods 1 --damping 5 --threads 1 --quiet --out o.csv)

python3 - "$runs" "${#spectrum[@]}" "${spectrum[@]}" "${one[@]}" <<'EOF'
import resource, statistics, subprocess, sys, time
runs, n = int(sys.argv[1]), int(sys.argv[2])
cmds = {"spectrum": sys.argv[3:3 + n], "one period": sys.argv[3 + n:]}
times = {k: [] for k in cmds}
for _ in range(runs):
    for name, cmd in cmds.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        times[name].append((wall, cpu))
for name, t in times.items():
    walls, cpus = [w for w, _ in t], [c for _, c in t]
    print(f"{name}: CPU median {1e3 * statistics.median(cpus):.2f} ms, fastest {1e3 * min(cpus):.2f} ms;"
          f" wall median {1e3 * statistics.median(walls):.2f} ms, fastest {1e3 * min(walls):.2f} ms ({runs} runs)")
d = lambda k, f: f([c for _, c in times[k]])
print(f"compute beyond the one-period run: CPU {1e3 * (d('spectrum', statistics.median) - d('one period', statistics.median)):.2f} ms"
      f" (medians), {1e3 * (d('spectrum', min) - d('one period', min)):.2f} ms (fastest)")
EOF

if command -v valgrind >/dev/null; then
  for kind in spectrum one; do
    if [ "$kind" = spectrum ]; then cmd=("${spectrum[@]}"); else cmd=("${one[@]}"); fi
    valgrind --tool=callgrind --callgrind-out-file=cg.out "${cmd[@]}" >/dev/null 2>cg.txt
    echo "$kind: $(grep -o 'refs: *[0-9,]*' cg.txt | grep -o '[0-9,]*$') instructions (callgrind)"
  done
fi
echo "$(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
