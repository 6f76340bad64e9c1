#!/usr/bin/env bash
# Start-up to the first home screen on the window: Tarvix against a bare Qt Widgets window, each
# started N times under one virtual display; prints the medians. DRAWING ("opengl" or
# "software") is stored as the video drawing setting first; without it Tarvix chooses itself.
set -euo pipefail
build="${1:-build-bench}"
runs="${2:-9}"
drawing="${3:-}"
export HOME="$(mktemp -d)"   # a first run: no settings store yet
# A runtime folder of its own: a Tarvix the user runs meanwhile would take these starts over.
export XDG_RUNTIME_DIR="$HOME/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ -n "$drawing" ]; then
  "$build/bench/bench_set_drawing" "$drawing"
  echo "video drawing: $drawing"
else
  echo "video drawing: automatic"
fi
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash -c '
  for i in $(seq "$2"); do
    TARVIX_BENCH_LAUNCH_NS=$(date +%s%N) "$1/bench/bench_startup_tarvix" 2>/dev/null
    TARVIX_BENCH_LAUNCH_NS=$(date +%s%N) "$1/bench/bench_startup_bare" 2>/dev/null
  done
' _ "$build" "$runs" > "$HOME/runs.txt"
for kind in tarvix bare; do
  ms=$(awk -v k=$kind '$1 == k { print $2 }' "$HOME/runs.txt" | sort -n)
  mem=$(awk -v k=$kind '$1 == k { print $3 }' "$HOME/runs.txt" | sort -n)
  early=$(awk -v k=$kind '$1 == k && NF > 3 { print $4 }' "$HOME/runs.txt" | sort -n)
  n=$(echo "$ms" | wc -l)
  mid=$(( (n + 1) / 2 ))
  printf '%-7s first frame median %s ms (min %s, max %s), resident %s MiB, %s runs\n' "$kind" \
    "$(echo "$ms" | sed -n "${mid}p")" "$(echo "$ms" | head -1)" "$(echo "$ms" | tail -1)" \
    "$(echo "$mem" | sed -n "${mid}p")" "$n"
  if [ -n "$early" ]; then
    printf '        resident at the first frame %s MiB (before the media engine library loads)\n' "$(echo "$early" | sed -n "${mid}p")"
  fi
  eval "median_$kind=$(echo "$ms" | sed -n "${mid}p")"
done
# The line bench/run-all.sh gathers (bench/Waits.h): against the bare window.
if [ "$drawing" = opengl ]; then
  echo "wait|start with OpenGL drawing -> first painted home|$median_tarvix|ms|a bare Qt window|$median_bare|report"
else
  echo "wait|start (${drawing:-automatic} drawing) -> first painted home|$median_tarvix|ms|a bare Qt window|$median_bare|x1.3"
fi
