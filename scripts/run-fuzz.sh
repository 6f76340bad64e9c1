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

# The targets run side by side, one per core (FUZZ_JOBS=all: every target at once, each for
# the same wall time); each one's output is printed when it ends.
slots=${FUZZ_JOBS:-$(nproc)}
[ "$slots" = all ] && slots=$(grep -c . "$list")
logs="$build/fuzz-work/logs"
mkdir -p "$logs"
declare -A running=()
ran=0
failed=0

finish() { # waits for one target to end, prints its output
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local target=${running[$pid]}
  unset "running[$pid]"
  cat "$logs/$target.log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target failed (exit $status)"
    failed=$((failed + 1))
  fi
}

while IFS=$'\t' read -r target seeds dict; do
  [ -n "$target" ] || continue
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  [ ${#running[@]} -ge "$slots" ] && finish
  echo "== fuzz $target for ${seconds}s"
  # The first folder takes new inputs; the seeds in the source tree are only read.
  "$build/$target" "${args[@]}" "$work/corpus" "$seeds" > "$logs/$target.log" 2>&1 &
  running[$!]=$target
  ran=$((ran + 1))
done < "$list"
while [ ${#running[@]} -gt 0 ]; do finish; done
[ "$failed" -eq 0 ] || { echo "fuzz: $failed of $ran targets failed"; exit 1; }
echo "fuzz: $ran targets ran without a crash"
