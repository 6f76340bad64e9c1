#!/usr/bin/env bash
# Times tarvix-playlist end to end (start, read, parse, print) on the generated 2 MiB m3u.
# usage: bench/playlist.sh [BUILD_DIR] [RUNS]   (BUILD_DIR configured with TARVIX_BUILD_BENCH=ON)
set -euo pipefail
build=${1:-build-bench}
runs=${2:-11}
tool="$build/tools/tarvix-playlist"
gen="$build/bench/bench_playlist_parser"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $tool and $gen first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" --write "$work/list.m3u"
echo "input: $(stat -c %s "$work/list.m3u") bytes; output: $("$tool" "$work/list.m3u" | wc -c) bytes"

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$tool" "$work/list.m3u" >/dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
printf 'tarvix-playlist end to end: median %d.%03d ms over %d runs (min %d.%03d ms)\n' \
  $((median / 1000)) $((median % 1000)) "$runs" $((sorted[0] / 1000)) $((sorted[0] % 1000))
