#!/usr/bin/env bash
# The desktop program without a usable display: it exits with 1 and a message
# naming what is missing, instead of Qt's abort. Cases: no display at all, a
# local display number nobody serves, a TCP display nobody serves, and a
# DISPLAY value that names no display.
set -uo pipefail
exe=$1
fail=0
check() {  # check DISPLAY-value expected-text
  local out rc
  if [ -z "$1" ]; then
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" 2>&1 </dev/null)
  else
    out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$1" "$exe" 2>&1 </dev/null)
  fi
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF "oscilab: no display: $2" <<<"$out"; then
    echo "FAIL: DISPLAY='$1': exit $rc, output: $out" >&2
    fail=1
  fi
}
check "" "neither DISPLAY nor WAYLAND_DISPLAY is set"
check ":987" 'the X display ":987" (DISPLAY) does not answer'
check ":987.0" 'the X display ":987.0" (DISPLAY) does not answer'
check "127.0.0.1:987" 'the X display "127.0.0.1:987" (DISPLAY) does not answer'
check "nonsense" 'the X display "nonsense" (DISPLAY) does not answer'
exit $fail
