#!/usr/bin/env bash
# Starts Tarvix. Without a display it runs under a virtual one for a few seconds, saves a
# screenshot of the home screen and prints its path.
set -euo pipefail
bin="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
shot="${TARVIX_SCREENSHOT:-$PWD/tarvix-home.png}"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$1" & pid=$!
  sleep 4
  if ! kill -0 $pid 2>/dev/null; then
    echo "Tarvix ended before its home screen showed; no screenshot was saved" >&2
    exit 1
  fi
  # The virtual pointer sits in the middle of the screen; move it off the tiles.
  xdotool mousemove 1919 1079 2>/dev/null && sleep 0.3
  import -window root -crop 1280x764+320+158 +repage "$2" 2>/dev/null || xwd -root | convert xwd:- "$2"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
' _ "$bin" "$shot"
echo "Tarvix ran under a virtual display; home screen saved to $shot"
