#!/usr/bin/env bash
# Runs one test program as on a desktop of its own: a home, a runtime folder, a session bus and
# a virtual display that no other program shares, so that test programs can run side by side
# (ctest -j). With TARVIX_TEST_KEYRING set, the desktop's keyring runs on that bus too
# (tests/keyring.sh). Usage: tests/session.sh PROGRAM [ARGS...]
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvix-test.XXXXXX")
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/home" "$work/runtime"

# The server picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if ! [ -s "$work/display" ]; then
  echo "session.sh: the virtual display did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

run=("$@")
[ -n "${TARVIX_TEST_KEYRING:-}" ] && run=(bash "$(dirname "$0")/keyring.sh" "$@")
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY=":$(head -n1 "$work/display")" \
  dbus-run-session -- "${run[@]}"
