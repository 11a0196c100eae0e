#!/usr/bin/env bash
# The desktop program's command line, answered without any display: help,
# wrong options and a missing record end at once with the usual statuses
# (0 help, 1 a record that is not there, 2 a wrong command line).
set -uo pipefail
exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
: >rec.AT2
fail=0
check() {  # check expected-status expected-first-line args...
  local status=$1 line=$2 out rc
  shift 2
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@" 2>&1 </dev/null)
  rc=$?
  if [ "$rc" -ne "$status" ] || [ "$(head -1 <<<"$out")" != "$line" ]; then
    echo "FAIL: oscilab $*: exit $rc (expected $status), output: $out" >&2
    fail=1
  fi
}
check 0 "Usage: oscilab [options] [RECORD]" --help
check 0 "Usage: oscilab [options] [RECORD]" missing.AT2 -h
check 2 'oscilab: unknown option "--versoin" (did you mean --version?)' --versoin
check 2 'oscilab: one record at a time ("rec.AT2" and "other.AT2")' rec.AT2 other.AT2
check 1 "oscilab: missing.AT2: no such record file" missing.AT2
check 1 "oscilab: $tmp: no such record file" "$tmp"
# A record that is there: only the display is missing.
check 1 "oscilab: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session, or set QT_QPA_PLATFORM (e.g. offscreen); for analyses without a window use oscilab-batch." rec.AT2
exit $fail
