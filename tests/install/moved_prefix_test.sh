#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and runs the
# moved oscilab-batch from an empty folder: the catalogue record must come
# from the moved prefix's share/oscilab/records, not from the source tree.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
for f in share/oscilab/records/NRIDGE1-60.DAT share/oscilab/docs/manual.html bin/oscilab-batch; do
  [ -f "$tmp/moved/$f" ] || { echo "FAIL: $f is not installed under the prefix" >&2; exit 1; }
done

mkdir "$tmp/work"
cd "$tmp/work"
out=$("$tmp/moved/bin/oscilab-batch" --record NRIDGE1-60 --quiet)
expected="Record: $tmp/moved/share/oscilab/records/NRIDGE1-60.DAT (2501 points)"
if ! grep -qxF "$expected" <<<"$out"; then
  echo "FAIL: expected the line: $expected" >&2
  echo "$out" >&2
  exit 1
fi
[ -s dyndisp.dat ] || { echo "FAIL: no dyndisp.dat in the working folder" >&2; exit 1; }
echo "PASS"
