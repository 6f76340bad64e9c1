#!/usr/bin/env bash
# Runs a program with the desktop's keyring on the session bus it is started on: a Secret
# Service (gnome-keyring-daemon) whose login keyring is made in the test's home and unlocked
# with a password of the test's own, stopped when the program ends. tests/session.sh runs it
# inside the test's bus when TARVIX_TEST_KEYRING is set. Usage: tests/keyring.sh PROGRAM [ARGS...]
set -uo pipefail
log="$XDG_RUNTIME_DIR/keyring.log"
printf 'tarvix-test' | gnome-keyring-daemon --unlock --components=secrets --foreground >"$log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null' EXIT
answers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do
  answers && break
  kill -0 "$daemon" 2>/dev/null || break
  sleep 0.05
done
if ! answers; then
  echo "keyring.sh: the keyring did not start" >&2
  cat "$log" >&2
  exit 1
fi
"$@"
