#!/usr/bin/env bash
# Checks the Debian packages in the folder given (made by `make package`):
# - lintian on both; an error fails (remaining tags are overridden, each with its reason, in
#   packaging/*.lintian-overrides);
# - the desktop package, unpacked into a throw-away root, holds the program and its tools, each
#   answering --help and --version, with a manual page naming every option the help names; a
#   desktop entry that desktop-file-validate accepts and that opens files with `tarvix`; the
#   icon in the hicolor theme; a metainfo file that `appstreamcli validate --no-net` accepts and
#   whose launchable and binaries are in the package; it depends on the runtime libraries
#   (libmpv, Qt 6, uchardet, OpenSSL), recommends the emoji font, and holds no backend;
# - the backend package: `systemd-analyze verify` accepts its unit, its configuration files are
#   conffiles (the key file root's alone), and the backend, started with the unit's command
#   line on the files the package installs, listens on loopback.
# Prints what failed; non-zero status then.
set -euo pipefail
dir=${1:?usage: test-package.sh PACKAGE_FOLDER}
deb=$(ls -t "$dir"/tarvix_*.deb | head -n 1)
backend_deb=$(ls -t "$dir"/tarvix-backend_*.deb | head -n 1)
root=$(mktemp -d)
broot=$(mktemp -d)
backend_pid=""
cleanup() {
  [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null
  rm -rf "$root" "$broot"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$backend_deb" "$broot"

failed=0
fail() { echo "test-package: $*" >&2; failed=1; }

echo "test-package: lintian $(basename "$deb") $(basename "$backend_deb")"
lintian --fail-on error --tag-display-limit 0 "$deb" "$backend_deb" || fail "lintian reports an error"

version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
for f in usr/bin/tarvix usr/share/applications/app.tarvix.Tarvix.desktop \
  usr/share/icons/hicolor/256x256/apps/tarvix.png usr/share/metainfo/tarvix.metainfo.xml \
  usr/share/doc/tarvix/LICENSE-NotoSans.txt usr/share/doc/tarvix/copyright usr/share/doc/tarvix/changelog.Debian.gz; do
  [ -f "$root/$f" ] || fail "$f is missing"
done

# Each program: --help and --version on standard output with status 0, and a manual page that
# names every option its help names.
check_program() {
  local program=$1 page=$2 out options option text
  [ -x "$program" ] || { fail "$program is missing or not executable"; return; }
  [ -f "$page" ] || { fail "$page is missing"; return; }
  text=$(zcat "$page" | sed 's/\\-/-/g') || fail "$page is not gzip-compressed"
  out=$("$program" --version 2>/dev/null) || fail "$(basename "$program") --version fails"
  [ "$out" = "$(basename "$program") $upstream" ] || fail "$(basename "$program") --version says '$out', not $upstream"
  out=$("$program" --help 2>/dev/null) || fail "$(basename "$program") --help fails"
  grep -q '^usage: ' <<<"$out" || fail "$(basename "$program") --help prints no usage"
  options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$out" | sort -u)
  for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "$page does not describe $option"
  done
}
for program in tarvix tarvix-playlist tarvix-webdav tarvix-mediaserver; do
  check_program "$root/usr/bin/$program" "$root/usr/share/man/man1/$program.1.gz"
done
check_program "$broot/usr/sbin/tarvix-backend" "$broot/usr/share/man/man8/tarvix-backend.8.gz"

entry="$root/usr/share/applications/app.tarvix.Tarvix.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  grep -qx 'Exec=tarvix %f' "$entry" || fail "the desktop entry does not open files with tarvix"
  grep -q '^MimeType=.*video/mp4;.*audio/mpeg;' "$entry" || fail "the desktop entry offers no video and audio types"
  grep -qx 'Icon=tarvix' "$entry" || fail "the desktop entry names another icon"
fi

metainfo="$root/usr/share/metainfo/tarvix.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || {
    appstreamcli validate --no-net "$metainfo" >&2 || true
    fail "appstreamcli does not accept the metainfo"
  }
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$root/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', which is not in the package"
  for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
    [ -x "$root/usr/bin/$binary" ] || fail "the metainfo provides $binary, which is not in the package"
  done
  grep -q "<release version=\"$upstream\"" "$metainfo" || fail "the metainfo names no release $upstream"
  grep -q '<mediatype>video/mp4</mediatype>' "$metainfo" || fail "the metainfo offers no media types"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libmpv2 libqt6widgets6 libqt6network6 libuchardet0 libssl3 qt6-qpa-plugins libqt6sql6-sqlite; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q 'fonts-noto-color-emoji' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "the emoji font is not recommended"
[ -z "$(find "$root" -name 'tarvix-backend*')" ] || fail "the desktop package holds the backend"

# The backend package.
unit="$broot/lib/systemd/system/tarvix-backend.service"
if [ -f "$unit" ]; then
  # Verified against the system's own targets, with the package's manual page for Documentation=.
  mkdir -p "$broot/lib/systemd/system"
  cp -n /lib/systemd/system/*.target /lib/systemd/system/*.slice "$broot/lib/systemd/system/" 2>/dev/null || true
  MANPATH="$broot/usr/share/man" systemd-analyze verify --root="$broot" tarvix-backend.service ||
    fail "systemd-analyze does not accept the unit"
else
  fail "lib/systemd/system/tarvix-backend.service is missing"
fi
conffiles=$(dpkg-deb -I "$backend_deb" conffiles 2>/dev/null || true)
for f in /etc/tarvix-backend/releases.json /etc/tarvix-backend/key; do
  grep -qx "$f" <<<"$conffiles" || fail "$f is not a conffile"
done
grep -q '^-rw------- root/root .* ./etc/tarvix-backend/key$' <<<"$(dpkg-deb -c "$backend_deb")" ||
  fail "the key file is not root's alone"
if [ -f "$unit" ] && [ -x "$broot/usr/sbin/tarvix-backend" ]; then
  # The unit's command line on the installed files (any free port): it must start on them.
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  read -r -a command <<<"$exec_start"
  for i in "${!command[@]}"; do
    case ${command[$i]} in
    %d/key) command[$i]=$broot/etc/tarvix-backend/key ;;
    /*) command[$i]=$broot${command[$i]} ;;
    --port) command[$((i + 1))]=0 ;;
    esac
  done
  log="$broot/backend.log"
  "${command[@]}" >"$log" 2>&1 &
  backend_pid=$!
  for _ in $(seq 50); do
    grep -q 'listening on' "$log" && break
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q ' listening on 127\.0\.0\.1 port [1-9]' "$log" ||
    fail "the backend does not start on loopback with the unit's command line: $(cat "$log")"
fi
[ $failed -eq 0 ] && echo "test-package: $(basename "$deb") and $(basename "$backend_deb") pass"
exit $failed
