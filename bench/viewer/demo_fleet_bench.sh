#!/usr/bin/env bash
# The processor time of `make run`'s demo cameras: sixteen kit cameras
# (tools/kitfleet; families 1, 2, 4 and 50 in turn, 640 x 480, 25 pictures a
# second) watched by the viewer in its sixteen-panel layout under Xvfb.
# Side by side in one run, round after round:
#
#   live     the demo's pictures: a loop encoded once, the clock band
#            encoded once a second and spliced into every picture;
#   encoded  the same fleet serving a series of pictures encoded before it
#            started (ffmpeg's test pattern), nothing done per second: what
#            serving costs by itself.
#
# For each: cores (utime + stime of the fleet's /proc/PID/stat over the
# stretch), pictures sent per camera and second; min/median/max over the
# rounds and the ratio of the medians.
#
#   bench/viewer/demo_fleet_bench.sh BUILD [seconds=30] [rounds=3]
set -euo pipefail
build=$(cd "${1:?build folder (a release build)}" && pwd)
seconds=${2:-30}
rounds=${3:-3}
warmup=10
cameras=16
source "$(dirname "$0")/demo_viewer.sh"
bench_begin demo_fleet_bench viewer/pelorixpro tools/kitfleet Xvfb xdotool ffmpeg

# One stretch of the fleet serving `$1` pictures to the viewer; sets
# fleet_cores and fleet_rate (pictures a second per camera).
measure_fleet() {
  local data="$work/$1-$2"
  start_fleet "$data" "$cameras" 640x480 25 1,2,4,50 "$1"
  start_viewer "$data"
  sleep 2
  click_skin Mode-8
  sleep "$warmup"
  local sent_before ticks_before sent_after ticks_after
  sent_before=$(fleet_sent "$data/fleet.out")
  ticks_before=$(cpu_ticks "$fleet_pid")
  sleep "$seconds"
  ticks_after=$(cpu_ticks "$fleet_pid")
  sent_after=$(fleet_sent "$data/fleet.out")
  stop_started "$viewer_pid" "$fleet_pid"
  read -r fleet_cores fleet_rate < <(
    awk -v t=$((ticks_after - ticks_before)) -v hz="$ticks_per_second" -v s="$seconds" \
      -v n=$((sent_after - sent_before)) -v c="$cameras" \
      'BEGIN { printf "%.4f %.1f\n", t / hz / s, n / s / c }')
}

: >"$work/live.txt"
: >"$work/pattern.txt"
for round in $(seq 1 "$rounds"); do
  for kind in live pattern; do
    measure_fleet "$kind" "$round"
    echo "round $round, $kind: ${fleet_cores} cores, ${fleet_rate} pictures a second per camera"
    echo "$fleet_cores" >>"$work/$kind.txt"
  done
done
read -r live_min live_median live_max < <(min_median_max <"$work/live.txt")
read -r pattern_min pattern_median pattern_max < <(min_median_max <"$work/pattern.txt")
echo "live pictures (the demo): ${live_min} / ${live_median} / ${live_max} cores (min/median/max)"
echo "pictures encoded before: ${pattern_min} / ${pattern_median} / ${pattern_max} cores (min/median/max)"
awk -v l="$live_median" -v p="$pattern_median" \
  'BEGIN { printf "ratio live/encoded before (medians): %.2f\n", (p > 0 ? l / p : 0) }'
