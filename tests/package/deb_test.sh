#!/usr/bin/env bash
# The Debian packages of a build: cpack makes them, dpkg-deb unpacks them
# into a temporary root, and the unpacked programs run there on a catalogue
# record of that root, with the same numbers as the build's own programs.
# lintian finds no error (its warnings are printed), the desktop entry passes
# desktop-file-validate, every program has its manual page and every package
# its copyright file and changelog.
#
#   deb_test.sh BUILD_DIR VERSION   (VERSION as in the file names: 1.1-1)
set -euo pipefail
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start=$SECONDS
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" -D CPACK_THREADS=2 \
  >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
echo "cpack: $((SECONDS - start)) s"

# The package files, by their Debian names.
debs=()
for p in oscilab oscilab-mpi; do
  deb=$tmp/out/${p}_${version}_amd64.deb
  [ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$tmp/out")"
  debs+=("$deb")
  [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$deb: wrong Package field"
  [ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "$deb: section is not science"
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -x "$deb" "$tmp/root"
  for f in copyright changelog.Debian.gz; do
    [ -s "$tmp/root/usr/share/doc/$p/$f" ] || fail "$p: no /usr/share/doc/$p/$f"
  done
done
# The MPI package needs the main one (its records) and Open MPI's mpirun.
mpi_deps=$(dpkg-deb -f "$tmp/out/oscilab-mpi_${version}_amd64.deb" Depends)
for d in "oscilab (= $version)" openmpi-bin libopenmpi; do
  grep -qF "$d" <<<"$mpi_deps" || fail "oscilab-mpi does not depend on $d: $mpi_deps"
done
grep -q libqt6 <<<"$(dpkg-deb -f "${debs[0]}" Depends)" || fail "oscilab: no Qt in Depends"
if grep -q libopenmpi <<<"$(dpkg-deb -f "${debs[0]}" Depends)"; then
  fail "the desktop package oscilab depends on Open MPI"
fi

usr=$tmp/root/usr
for exe in "$usr"/bin/*; do
  name=$(basename "$exe")
  [ -s "$usr/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
  # Stripped programs without the build's run path.
  if readelf -d "$exe" | grep -qE 'RPATH|RUNPATH'; then fail "$name keeps a run path"; fi
done
for f in applications/oscilab.desktop mime/packages/oscilab.xml \
         icons/hicolor/scalable/apps/oscilab.svg icons/hicolor/48x48/apps/oscilab.png \
         icons/hicolor/256x256/apps/oscilab.png oscilab/docs/manual.html; do
  [ -s "$usr/share/$f" ] || fail "not installed: /usr/share/$f"
done
desktop-file-validate "$usr/share/applications/oscilab.desktop" || fail "desktop-file-validate"
# The PNG icons have the sizes of their folders (width and height: bytes 16-23
# of the file, big-endian, in the PNG header).
for side in 48 256; do
  png=$usr/share/icons/hicolor/${side}x${side}/apps/oscilab.png
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')
  [ "$size" = "$side $side" ] || fail "$png is $size pixels"
done
# The MIME database takes the type, by its glob.
mkdir -p "$tmp/mime/packages"
cp "$usr/share/mime/packages/oscilab.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -qx 'text/x-peer-at2:\*.at2' "$tmp/mime/globs" || fail "no *.at2 glob in the MIME database"
grep -q '^MimeType=text/x-peer-at2;$' "$usr/share/applications/oscilab.desktop" ||
  fail "the desktop entry does not open AT2 records"

# The unpacked programs, from an empty folder, on a catalogue record: found in
# the unpacked root, and the same results as the build's programs give.
records=$usr/share/oscilab/records
mkdir "$tmp/pkg" "$tmp/build"
(cd "$tmp/pkg" && "$usr/bin/oscilab-batch" --record KERN1-16 --quiet >batch.txt)
grep -qxF "Record: $records/KERN1-16.DAT (2701 points)" "$tmp/pkg/batch.txt" ||
  fail "oscilab-batch did not read the unpacked record: $(head -3 "$tmp/pkg/batch.txt")"
(cd "$tmp/build" && "$build/oscilab-batch" --record KERN1-16 --quiet >batch.txt)
for f in dyndisp.dat dynacc.dat dynloops.dat dynenergy.dat; do
  cmp "$tmp/pkg/$f" "$tmp/build/$f" || fail "oscilab-batch: $f differs from the build's"
done
spectra=(--record KERN1-16 --oscillator nonlinear --periods 0.3,1 --quiet --out s.csv)
(cd "$tmp/pkg" && "$usr/bin/oscilab-spectra" "${spectra[@]}")
(cd "$tmp/build" && "$build/oscilab-spectra" "${spectra[@]}")
grep -qxF "#   path: $records/KERN1-16.DAT" "$tmp/pkg/s.csv" ||
  fail "oscilab-spectra did not read the unpacked record"
# Only the record's path differs.
diff <(grep -v '^#   path: ' "$tmp/pkg/s.csv") <(grep -v '^#   path: ' "$tmp/build/s.csv") ||
  fail "oscilab-spectra: results differ from the build's"
"$usr/bin/oscilab-spectra-mpi" --version >/dev/null || fail "oscilab-spectra-mpi --version"

# lintian: no error; warnings and notes are shown.
start=$SECONDS
rc=0
lintian --tag-display-limit 0 "${debs[@]}" >"$tmp/lintian.txt" 2>&1 || rc=$?
echo "lintian: $((SECONDS - start)) s"
cat "$tmp/lintian.txt"
# Status 1 is lintian's for errors found; anything else is lintian failing.
if [ "$rc" -ne 0 ] || grep -q '^E: ' "$tmp/lintian.txt"; then fail "lintian: status $rc"; fi
echo "PASS"
