#!/usr/bin/env bash
# Checks the source tree under ROOT against the house rules the compiler does
# not see: no source file under the layers longer than 500 lines, no layer
# including a header of a layer above it (or of the tests, tools or
# benchmarks), no Qt header below ui/. Prints one line per fault, naming the
# file (and line), and exits 1 when there is any.
#
#   check_layers.sh ROOT
set -euo pipefail
root=${1:?usage: check_layers.sh ROOT}
max_lines=500
# Lowest first: a layer may include its own headers and those of the layers
# before it in this list. motion/ (record processing and measures) and
# collapse/ (incremental dynamic analysis) are physics rooms over spectra/;
# python/ binds the layers below ui/ for Python.
layers=(model data engine spectra motion collapse study python ui app)

rank() {  # the position of folder $1 in the order, -1 when it is no layer
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

ui_rank=$(rank ui)
for layer in "${layers[@]}"; do
  [ -d "$root/$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r -d '' file; do
    rel=${file#"$root"/}
    lines=$(wc -l <"$file")
    if [ "$lines" -gt "$max_lines" ]; then
      fault "$rel: $lines lines, more than $max_lines"
    fi
    # '#include "folder/header.h"': the folder must be a layer at or below this one.
    while IFS=: read -r line folder; do
      other=$(rank "$folder")
      if [ "$other" -lt 0 ]; then
        fault "$rel:$line: includes a header of $folder/, which is no layer"
      elif [ "$other" -gt "$own" ]; then
        fault "$rel:$line: $layer/ includes a header of $folder/, a layer above it"
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$file" |
             sed 's|^\([0-9]*\):[^"]*"\([^"/]*\)/.*|\1:\2|' || true)
    if [ "$own" -lt "$ui_rank" ]; then
      while IFS=: read -r line _; do
        fault "$rel:$line: a Qt header below ui/"
      done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
    fi
  done < <(find "$root/$layer" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
done

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) in the layers under $root" >&2
  exit 1
fi
