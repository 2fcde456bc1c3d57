#!/usr/bin/env bash
# The cost of recording: sixteen of the kit's loopback cameras (family 2,
# the same test pattern series at 640 x 480 and 25 pictures a second) shown
# by the viewer, Pelorix Pro, in its 16-panel layout under Xvfb, once live
# only and once recording all sixteen by hand into a folder of the run (the
# record modes restored at the start, split at 10 MB, no recycling), the two
# in turn for several rounds in one run, each for the same measured stretch
# after a warm-up:
#
#   processor time of the viewer in cores (utime + stime over the stretch),
#   pictures the cameras sent per second, and pictures the recording wrote
#   per second (bytes written over the stretch by the recorded files' own
#   bytes per picture; the image controls hand a picture on to recording at
#   the viewer's display delay for sixteen cameras, 120 ms);
#
# then the ratio recording/live of the processor time for each round, as
# min/median/max.
#
#   bench/viewer/record_bench.sh BUILD [seconds=30] [rounds=3]
set -euo pipefail
build=$(cd "${1:?build folder (a release build)}" && pwd)
seconds=${2:-30}
rounds=${3:-3}
warmup=10
size=640x480
rate=25
cameras=16

# shellcheck source=demo_viewer.sh
source "$(dirname "$0")/demo_viewer.sh"
bench_begin record_bench viewer/pelorixpro tools/kitfleet Xvfb xdotool ffprobe

# One fleet serves every run; each run's data folder gets its profile.
start_fleet "$work/fleet" "$cameras" "$size" "$rate" 2 pattern
until [[ $(grep -c 'on 127.0.0.1' "$work/fleet/fleet.out") -ge $cameras ]]; do sleep 0.1; done

# Bytes of the recordings under folder $1 (none when there is no folder).
recorded_bytes() {
  [[ -d $1 ]] || { echo 0; return; }
  find "$1" -name '*.avi' -printf '%s\n' | awk '{ b += $1 } END { printf "%d\n", b }'
}
# Video pictures in the recordings under folder $1 (the viewer has ended).
recorded_pictures() {
  local total=0 n
  [[ -d $1 ]] || { echo 0; return; }
  while IFS= read -r -d '' file; do
    n=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
      -of csv=p=0 "$file" || echo 0)
    total=$((total + ${n:-0}))
  done < <(find "$1" -name '*.avi' -print0)
  echo "$total"
}

# One run in folder $1, live or recording ($2); prints
# "cores sent_per_second written_per_second".
run() {
  local program=$1 mode=$2
  local data=$program/pelorixpro
  mkdir -p -m 700 "$data"
  cp "$work/fleet/pelorixpro/pelorixpro.ini" "$data/"
  if [[ $mode == record ]]; then
    # Every camera in manual record mode, restored at the start, into a
    # folder of the run.
    sed -i -E 's/^RecordMode=.*$/RecordMode=1/' "$data/pelorixpro.ini"
    [[ $(grep -c '^RecordMode=1$' "$data/pelorixpro.ini") -eq $cameras ]] ||
      { echo "the profile has no record mode per camera" >&2; exit 1; }
    printf '[General]\nRestoreRecordStatus=1\nStorageCount=1\nStorage1Path=%s\nStorage1Checked=True\n' \
      "$program/Recordings" >"$data/main.ini"
  fi
  start_viewer "$program"
  sleep 2
  click_skin Mode-8
  sleep "$warmup"
  local sent_before bytes_before cores sent_after bytes_after pictures bytes
  sent_before=$(fleet_sent "$work/fleet/fleet.out")
  bytes_before=$(recorded_bytes "$program/Recordings")
  cores=$(cores_over "$viewer_pid" "$seconds")
  sent_after=$(fleet_sent "$work/fleet/fleet.out")
  bytes_after=$(recorded_bytes "$program/Recordings")
  stop_started "$viewer_pid"
  pictures=$(recorded_pictures "$program/Recordings")
  bytes=$(recorded_bytes "$program/Recordings")
  awk -v c="$cores" -v n=$((sent_after - sent_before)) -v s="$seconds" \
    -v w=$((bytes_after - bytes_before)) -v p="$pictures" -v b="$bytes" 'BEGIN {
    printf "%s %.1f %.1f\n", c, n / s, (p > 0 ? w / (b / p) / s : 0)
  }'
  rm -rf "$program"
}

ratios=()
for round in $(seq 1 "$rounds"); do
  # The order changes each round, so that neither always runs first.
  if ((round % 2 == 1)); then order=(live record); else order=(record live); fi
  declare -A result=()
  for mode in "${order[@]}"; do
    result[$mode]=$(run "$work/$mode$round" "$mode")
  done
  read -r live_cores live_sent _ <<<"${result[live]}"
  read -r record_cores record_sent record_written <<<"${result[record]}"
  echo "round $round: live ${live_cores} cores (${live_sent} pictures/s sent)," \
    "recording ${record_cores} cores (${record_sent} pictures/s sent, ${record_written} written)"
  ratios+=("$(awk -v r="$record_cores" -v l="$live_cores" 'BEGIN { printf "%.3f", r / l }')")
  unset result
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "ratio recording/live processor: min %.3f, median %.3f, max %.3f\n", v[1], v[int((NR + 1) / 2)], v[NR]
}'
