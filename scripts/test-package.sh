#!/usr/bin/env bash
# Checks the Debian package in the folder given (made by `make package`): unpacked into a
# throw-away root it holds the program, a desktop entry that desktop-file-validate accepts and
# that opens files with `tarvix`, and the icon in the hicolor theme; it depends on the runtime
# libraries (libmpv, Qt 6, uchardet, OpenSSL). Prints what failed; non-zero status then.
set -euo pipefail
dir=${1:?usage: test-package.sh PACKAGE_FOLDER}
deb=$(ls -t "$dir"/tarvix_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failed=0
fail() { echo "test-package: $*" >&2; failed=1; }
for f in usr/bin/tarvix usr/share/applications/tarvix.desktop usr/share/icons/hicolor/256x256/apps/tarvix.png \
  usr/share/doc/tarvix/LICENSE-NotoSans.txt; do
  [ -f "$root/$f" ] || fail "$f is missing"
done
[ -x "$root/usr/bin/tarvix" ] || fail "usr/bin/tarvix is not executable"
entry="$root/usr/share/applications/tarvix.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  grep -qx 'Exec=tarvix %f' "$entry" || fail "the desktop entry does not open files with tarvix"
  grep -q '^MimeType=.*video/mp4;.*audio/mpeg;' "$entry" || fail "the desktop entry offers no video and audio types"
  grep -qx 'Icon=tarvix' "$entry" || fail "the desktop entry names another icon"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libmpv2 libqt6widgets6 libqt6network6 libuchardet0 libssl3 qt6-qpa-plugins libqt6sql6-sqlite; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ $failed -eq 0 ] && echo "test-package: $(basename "$deb") holds the program, its desktop entry and icon"
exit $failed
