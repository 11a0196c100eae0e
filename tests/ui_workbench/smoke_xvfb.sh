#!/usr/bin/env bash
# The workbench on a real X display: Xvfb with openbox, oscilab started in a
# folder of its own, F7 pressed with xdotool, an elastic spectrum of a
# catalogue record run from a setup named by OSCILAB_WORKBENCH_AUTORUN, and
# the CSV it writes compared with oscilab-spectra's for the same study.
# Usage: smoke_xvfb.sh OSCILAB OSCILAB_SPECTRA. Exit 77 (skipped) when Xvfb,
# openbox or xdotool is missing.
set -u
oscilab=$1
spectra=$2
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/oscilab-smoke.XXXXXX)
pids=()
cleanup() {
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do kill "${pids[k]}" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number: no lock file and no socket.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display"; exit 1; }

Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
# A real display: not the offscreen platform the other window tests run on.
unset QT_QPA_PLATFORM
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

cat >"$work/setup.json" <<JSON
{"format": "oscilab-workbench-setup", "version": 1,
 "records": [{"record": "NRIDGE1-60", "catalogue": true, "scale": 1}],
 "oscillator": "elastic", "dampings": "2,5", "periods": "lo",
 "ductility": "", "exportCsv": "workbench.csv"}
JSON

cd "$work" || exit 1
OSCILAB_WORKBENCH_AUTORUN="$work/setup.json" "$oscilab" >"$work/oscilab.log" 2>&1 &
pids+=($!)

main=""
for _ in $(seq 1 300); do
  main=$(xdotool search --onlyvisible --name '^OSCILAB$' 2>/dev/null | head -1)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "FAIL: the OSCILAB window did not appear"; cat "$work/oscilab.log"; exit 1; }
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --window "$main" F7

wb=""
for _ in $(seq 1 300); do
  wb=$(xdotool search --onlyvisible --name '^Spectra Workbench' 2>/dev/null | head -1)
  [ -n "$wb" ] && break
  sleep 0.1
done
[ -n "$wb" ] || { echo "FAIL: F7 did not open the workbench"; cat "$work/oscilab.log"; exit 1; }

for _ in $(seq 1 1200); do
  [ -s "$work/workbench.csv" ] && break
  sleep 0.1
done
[ -s "$work/workbench.csv" ] || { echo "FAIL: the workbench wrote no CSV"; cat "$work/oscilab.log"; exit 1; }

"$spectra" --record NRIDGE1-60 --oscillator elastic --damping 2,5 --periods lo --out program.csv \
  >"$work/spectra.log" 2>&1 || { echo "FAIL: oscilab-spectra"; cat "$work/spectra.log"; exit 1; }
if ! cmp -s "$work/workbench.csv" "$work/program.csv"; then
  echo "FAIL: the workbench's CSV differs from oscilab-spectra's"
  diff "$work/workbench.csv" "$work/program.csv" | head -20
  exit 1
fi
echo "OK: the workbench's CSV equals oscilab-spectra's ($(wc -l <"$work/program.csv") lines)"
exit 0
