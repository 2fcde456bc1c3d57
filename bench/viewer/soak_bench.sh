#!/usr/bin/env bash
# The viewer's memory over a long run, as an operator uses it: `make run`'s
# demo (sixteen kit cameras, 640 x 480, 25 pictures a second, live pictures)
# watched under Xvfb while an operator's clicks follow each other every few
# seconds (sixteen panels, four panels paged through, a camera chosen in the
# list, the single view, the digital zoom, the status panel, full screen and
# back). The resident memory
# (VmRSS) is sampled throughout; after the warm-up it must stay flat.
#
# Prints the samples ("minute MB"), then the resident memory after the
# warm-up as min/median/max, its growth from the warm-up's end to the end
# of the run, and the slope of a straight line through the samples after
# the warm-up (MB an hour). Exits 1 when the memory grew after the warm-up
# by more than 2 % of what it was then (or 2 MB, whichever is more).
#
#   bench/viewer/soak_bench.sh BUILD [minutes=30] [warm-up minutes=5] [sample seconds=30]
set -euo pipefail
build=$(cd "${1:?build folder (a release build)}" && pwd)
minutes=${2:-30}
warmup_minutes=${3:-5}
sample=${4:-30}
step=5  # seconds between the operator's clicks
source "$(dirname "$0")/demo_viewer.sh"
bench_begin soak_bench viewer/pelorixpro tools/kitfleet Xvfb xdotool

start_fleet "$work" 16
start_viewer "$work"
sleep 2

clicks=(Mode-8 Mode-2 Down Down Up Row-3 Mode-1 Zoom Zoom Status Status Row-7 Full Escape
  Mode-2 Down Row-12 Mode-8)
start=$(date +%s)
end=$((start + minutes * 60))
next_sample=$start
click=0
: >"$work/samples.txt"
while (($(date +%s) < end)); do
  kill -0 "$viewer_pid" 2>/dev/null || { echo "the viewer ended:" >&2; tail "$work/viewer.out" >&2; exit 1; }
  now=$(date +%s)
  if ((now >= next_sample)); then
    mb=$(rss_mb "$viewer_pid")
    awk -v t=$((now - start)) -v m="$mb" 'BEGIN { printf "%6.1f %s\n", t / 60, m }' |
      tee -a "$work/samples.txt"
    next_sample=$((next_sample + sample))
  fi
  click_skin "${clicks[click % ${#clicks[@]}]}"
  click=$((click + 1))
  sleep "$step"
done

after=$(awk -v w="$warmup_minutes" '$1 >= w' "$work/samples.txt")
[[ -n "$after" ]] || { echo "no sample after the warm-up" >&2; exit 1; }
read -r low median high < <(awk '{ print $2 }' <<<"$after" | min_median_max)
first=$(head -1 <<<"$after" | awk '{ print $2 }')
last=$(tail -1 <<<"$after" | awk '{ print $2 }')
slope=$(awk '{ n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 }
  END { d = n * sxx - sx * sx; printf "%.2f", (d > 0 ? (n * sxy - sx * sy) / d * 60 : 0) }' <<<"$after")
echo "after ${warmup_minutes} minutes of warm-up: ${low} / ${median} / ${high} MB (min/median/max)," \
  "from ${first} to ${last} MB, slope ${slope} MB an hour; peak $(peak_rss_mb "$viewer_pid") MB"
awk -v f="$first" -v h="$high" 'BEGIN {
  allowed = (f * 0.02 > 2 ? f * 0.02 : 2)
  if (h - f > allowed) { printf "GROWING: %.1f MB above the warm-up'"'"'s end\n", h - f; exit 1 }
  printf "flat: at most %.1f MB above the warm-up'"'"'s end\n", h - f }'
