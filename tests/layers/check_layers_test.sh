#!/usr/bin/env bash
# The layer check on small trees written here: a clean tree passes; each kind
# of fault is reported with its file (and line), and a file of exactly 500
# lines or a header of a lower layer is no fault.
set -euo pipefail
check=${1:?usage: check_layers_test.sh CHECK_SCRIPT}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

lines() {  # file, count: a file of `count` comment lines
  mkdir -p "$(dirname "$1")"
  for ((i = 0; i < $2; i++)); do echo "// $i"; done >"$1"
}

failed=0
expect() {  # description, expected exit code, tree, patterns the output must hold...
  local what=$1 want=$2 tree=$3 rc=0 out
  shift 3
  out=$(bash "$check" "$tree" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL $what: exit $rc, expected $want; output:" >&2
    echo "$out" >&2
    failed=1
  fi
  for pattern in "$@"; do
    if ! grep -qF -- "$pattern" <<<"$out"; then
      echo "FAIL $what: output lacks '$pattern'; output:" >&2
      echo "$out" >&2
      failed=1
    fi
  done
}

# A clean tree: every layer includes its own and lower layers, Qt in ui/ and
# app/, a 500-line file.
clean=$dir/clean
lines "$clean/model/params.h" 500
lines "$clean/engine/sweep.cpp" 20
printf '#include "model/params.h"\n#include "data/record.h"\n#include "engine/sweep.h"\n#include <vector>\n' \
  >>"$clean/engine/sweep.cpp"
mkdir -p "$clean/ui" "$clean/app"
printf '#include <QWidget>\n#include "study/study.h"\n#include "ui/messenger.h"\n' >"$clean/ui/w.cpp"
printf '#include <QApplication>\n#include "ui/main_window.h"\n' >"$clean/app/main.cpp"
expect "clean tree" 0 "$clean"

# Each fault alone, then all of them together.
long=$dir/long
lines "$long/study/study.cpp" 501
expect "501 lines" 1 "$long" "study/study.cpp: 501 lines, more than 500"

up=$dir/up
lines "$up/data/record.h" 3
printf '  #  include "spectra/period_grid.h"\n' >>"$up/data/record.h"
expect "include from above" 1 "$up" "data/record.h:4: data/ includes a header of spectra/, a layer above it"

nolayer=$dir/nolayer
mkdir -p "$nolayer/engine"
printf '#include "tools/det_math.h"\n' >"$nolayer/engine/a.cpp"
expect "include of no layer" 1 "$nolayer" "engine/a.cpp:1: includes a header of tools/, which is no layer"

qt=$dir/qt
mkdir -p "$qt/study"
printf '#include <string>\n#include <QString>\n' >"$qt/study/s.h"
expect "Qt below ui" 1 "$qt" "study/s.h:2: a Qt header below ui/"

all=$dir/all
mkdir -p "$all"
for t in "$long" "$up" "$nolayer" "$qt" "$clean"; do cp -r "$t/." "$all/"; done
expect "every fault" 1 "$all" "study/study.cpp: 501" "data/record.h:4:" "engine/a.cpp:1:" \
  "study/s.h:2:" "4 fault(s)"

exit "$failed"
