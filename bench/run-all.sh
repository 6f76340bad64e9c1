#!/usr/bin/env bash
# Runs every benchmark of a build configured with TARVIX_BUILD_BENCH=ON; prints figures only,
# then one table of the waits a user feels, each beside what it waits for and its goal.
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

run_all() {
echo "== start-up (first painted home screen), software drawing, then through OpenGL =="
bash "$here/startup.sh" "$build" 21 software
bash "$here/startup.sh" "$build" 9 opengl
echo "== playing 720p30 through tarvix FILE vs the mpv player =="
bash "$here/playing.sh" "$build" 10 2>/dev/null
echo "== playlist parser =="
"$build/bench/bench_playlist_parser"
bash "$here/playlist.sh" "$build" 11
bash "$here/playlist_memory.sh" "$build" 48
echo "== channel menu of 5000 channels with logos =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_channel_menu" 7 2>/dev/null
echo "== full-screen guide of 5000 channels with a day's guide =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_guide_grid" 5 2>/dev/null
echo "== photo viewer over huge, bomb and damaged photos =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_photo_viewer" 3 2>/dev/null
echo "== guide: 500,000 programmes, plain and gzip =="
"$build/bench/bench_guide"
"$build/bench/bench_guide" --gzip
echo "== media engine open vs the mpv player =="
xvfb-run -a "$build/bench/open_bench" 9
echo "== live channel switch =="
xvfb-run -a "$build/bench/bench_channel_switch" 15 2>/dev/null
echo "== WebDAV listing of 5000 entries vs curl =="
"$build/bench/bench_webdav_listing" --entries 5000 --runs 9
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_webdav_browse" --entries 5000 --runs 9
echo "== file video player: open, held Right, memory =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_file_player" 7 2>/dev/null
echo "== movie home: library tab, held Down through 1000 titles, memory =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_movie_home" --titles 1000 --runs 5 2>/dev/null
echo "== update backend under load =="
"$build/bench/bench_backend" --calls 20000 --parallel 6
echo "== install dialog download of 200 MiB vs curl =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_install_download" --mib 200 --runs 3 2>/dev/null
echo "== media-server video player: open, reports over 35 s =="
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_server_player" 7 2>/dev/null
}

# The benchmarks' "wait|" lines (bench/Waits.h) go to the table only.
run_all | tee "$log" | grep -v '^wait|'
echo
echo "== the waits a user feels, beside what they wait for (load: $(cut -d' ' -f1-3 /proc/loadavg)) =="
bash "$here/waits-table.sh" < "$log"
