#!/usr/bin/env bash
# Playing a 1280x720, 30 fps H.264 file in a 1280x764 window under one virtual display:
# `tarvix FILE` on each video drawing path against the mpv player with its x11 and its OpenGL
# (EGL) outputs. Prints the CPU of each process (% of one core) and its mean resident memory
# over SECONDS, after a few seconds of warm-up.
set -euo pipefail
if [ -z "${TARVIX_BENCH_DISPLAY:-}" ]; then
  exec env TARVIX_BENCH_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
build="${1:-build-bench}"
seconds="${2:-10}"
warmup=4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
media="$work/720p.mp4"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -t 20 -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p "$media"
tick=$(getconf CLK_TCK)

# measure PID: "cpu% rss-MiB" over the window, from /proc.
measure() {
  local pid=$1 t0 t1 rss=0 n=0
  sleep "$warmup"
  t0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  for _ in $(seq "$seconds"); do
    sleep 1
    rss=$((rss + $(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")))
    n=$((n + 1))
  done
  t1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  awk -v a="$t0" -v b="$t1" -v s="$seconds" -v t="$tick" -v r="$rss" -v n="$n" \
    'BEGIN { printf "%5.1f %% CPU  %6.1f MiB", (b - a) * 100 / t / s, r / n / 1024 }'
}

run() {
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  printf '%-32s %s\n' "$name" "$(measure $pid)"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
}

tarvix() {
  local drawing=$1
  export HOME="$work/home-$drawing" XDG_RUNTIME_DIR="$work/home-$drawing/run"
  mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR"
  "$build/bench/bench_set_drawing" "$drawing"
  run "tarvix FILE ($drawing)" "$build/src/tarvix" "$media"
}

tarvix software
tarvix opengl
mpv=(mpv --no-config --really-quiet --ao=null --geometry=1280x764 --keep-open=yes)
run "mpv --vo=x11" "${mpv[@]}" --vo=x11 "$media"
run "mpv --vo=gpu --gpu-context=x11egl" "${mpv[@]}" --vo=gpu --gpu-context=x11egl "$media"
