#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (see fuzz/CMakeLists.txt) for SECONDS each, from its
# seed corpus. New inputs and crash reproducers stay in the build folder; any crash, leak or
# sanitizer report fails the run.
# Usage: scripts/run-fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
list="$build/fuzz-targets.txt"
[ -s "$list" ] || { echo "no fuzz targets in $list" >&2; exit 1; }

ran=0
while IFS=$'\t' read -r target seeds dict; do
  [ -n "$target" ] || continue
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  echo "== fuzz $target for ${seconds}s"
  # The first folder takes new inputs; the seeds in the source tree are only read.
  "$build/$target" "${args[@]}" "$work/corpus" "$seeds"
  ran=$((ran + 1))
done < "$list"
echo "fuzz: $ran targets ran without a crash"
