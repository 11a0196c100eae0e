#!/usr/bin/env bash
# Every program answers --version with one line, "NAME (OSCILAB) VERSION",
# exit status 0 and nothing on standard error, without a display (the window
# program too). VERSION is the project's release number, followed by
# "+git<commit>" when the sources are a git checkout: the commit is asked of
# git here, apart from the build's own reading of it. The spectra file's
# provenance line carries the same version.
#
#   version_test.sh SOURCE_DIR RELEASE PROGRAM...
set -uo pipefail
src=$1 release=$2
shift 2
expected=$release
if command -v git >/dev/null &&
   top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) &&
   [ "$(realpath "$top")" = "$(realpath "$src")" ]; then
  expected="$release+git$(git -C "$src" rev-parse --short HEAD)"
fi
fail=0
for exe in "$@"; do
  name=$(basename "$exe")
  err=$(mktemp)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --version 2>"$err" </dev/null)
  rc=$?
  if [ "$rc" -ne 0 ] || [ "$out" != "$name (OSCILAB) $expected" ] || [ -s "$err" ]; then
    echo "FAIL: $name --version: exit $rc, output '$out', expected '$name (OSCILAB) $expected'," \
         "errors: $(cat "$err")" >&2
    fail=1
  fi
  rm -f "$err"
  # The spectra file records the same version in its first line.
  if [ "$name" = oscilab-spectra ]; then
    dir=$(mktemp -d)
    printf '0,0\n0.02,0.5\n0.04,-0.3\n0.06,0\n' >"$dir/r.txt"
    (cd "$dir" && "$exe" --record-file r.txt --oscillator elastic --periods 0.5 --quiet --out s.csv)
    first=$(head -1 "$dir/s.csv" 2>/dev/null)
    if [ "$first" != "# oscilab-spectra $expected (OSCILAB response spectra)" ]; then
      echo "FAIL: the spectra file starts with '$first'" >&2
      fail=1
    fi
    rm -rf "$dir"
  fi
done
[ "$fail" -eq 0 ] && echo "PASS: $# programs"
exit $fail
