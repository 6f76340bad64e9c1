#!/usr/bin/env bash
# Peak memory of tarvix-playlist (read, parse, print) on a generated m3u of about MIB MiB,
# beside the same tool on a one-line list (what the process costs before any list), as a
# multiple of the list's size.
# usage: bench/playlist_memory.sh [BUILD_DIR] [MIB]   (BUILD_DIR configured with TARVIX_BUILD_BENCH=ON)
set -euo pipefail
build=${1:-build-bench}
mib=${2:-48}
tool="$build/tools/tarvix-playlist"
gen="$build/bench/bench_playlist_parser"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $tool and $gen first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" --write "$work/list.m3u" --mib "$mib"
printf 'A,http://tv.example/a\n' > "$work/one.txt"
size=$(stat -c %s "$work/list.m3u")

peak_kib() {
  /usr/bin/time -f %M -o "$work/time" "$tool" "$1" >/dev/null
  cat "$work/time"
}
base=$(peak_kib "$work/one.txt")
peak=$(peak_kib "$work/list.m3u")
awk -v size="$size" -v base="$base" -v peak="$peak" 'BEGIN {
  printf "list %.1f MiB: peak resident %.1f MiB = %.2f times the list (a one-line list: %.1f MiB; above it: %.2f times)\n",
    size / 1048576, peak / 1024, peak * 1024 / size, base / 1024, (peak - base) * 1024 / size }'
