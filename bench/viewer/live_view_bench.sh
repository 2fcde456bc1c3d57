#!/usr/bin/env bash
# Sixteen live cameras three ways, one after the other in one run, each for
# the same measured stretch. Every camera is one of the kit's loopback
# family-2 cameras serving the same series of ffmpeg's test pattern at
# 640 x 480 and 25 pictures a second as a multipart stream with its boundary
# declared in the reply header, so all three get the very same bytes:
#
#   (a) shown by the viewer, Pelorix Pro, in its 16-panel layout under Xvfb
#       (a screen grab confirms the layout, a picture in every panel):
#       pictures its cameras sent per camera and second, the pictures its
#       image controls drew and dropped (their debug output at the exit)
#       against those sent, its processor time in cores (utime + stime of
#       /proc/PID/stat over the stretch) and its peak RSS;
#   (b) fetched and decoded by sixteen image controls alone (the live-pictures
#       benchmark, bench/live/sixteen_cameras_bench), which reports its own
#       figures, plus its peak RSS: at the viewer's display delay (the
#       window's own share) and handing on every picture (as motion decodes
#       every picture); its cameras run in its own process, so their
#       processor time (that of the kit's fleet serving motion the same
#       pictures in (c)) is taken off as well;
#   (c) watched by Debian's motion, 16 cameras with "netcam_url", no output
#       files: pictures sent to it, processor time in cores and peak RSS;
#
# then the ratios of the three.
#
#   bench/viewer/live_view_bench.sh BUILD [seconds=60]
set -euo pipefail
build=$(cd "${1:?build folder (a release build)}" && pwd)
seconds=${2:-60}
warmup=5
size=640x480
rate=25
cameras=16

source "$(dirname "$0")/demo_viewer.sh"
bench_begin live_view_bench viewer/pelorixpro tools/kitfleet bench/live/sixteen_cameras_bench \
  bench/viewer/live_panels_check Xvfb xdotool motion ffmpeg

# Cores a process used over `seconds`, after `warmup`; prints "cores peak_mb".
measure() {
  local pid=$1 before after
  sleep "$warmup"
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    -v m="$(peak_rss_mb "$pid")" 'BEGIN { printf "%.3f %s\n", t / hz / s, m }'
}
# Starts the kit's family-2 cameras of the test pattern with their camera
# profile in the data folder $1/pelorixpro; the fleet's pid is in $fleet_pid
# and its output in $1/fleet.out.
start_pattern_fleet() {
  start_fleet "$1" "$cameras" "$size" "$rate" 2 pattern
  until [[ $(grep -c 'on 127.0.0.1' "$1/fleet.out") -ge $cameras ]]; do sleep 0.1; done
}

# (a) The viewer under Xvfb, run from the build with a data folder of the
# run's own. The debug output carries each image control's count of
# pictures drawn and dropped when its thread ends (a few lines per
# connection, none per picture).
program="$work/viewer"
start_pattern_fleet "$program"
PV_DEBUG_OUTPUT=1 start_viewer "$program"
viewer=$viewer_pid
sleep 2
click_skin Mode-8
sleep "$warmup"
sent_before=$(fleet_sent "$program/fleet.out")
warmup_saved=$warmup
warmup=0
read -r viewer_cores viewer_mb < <(measure "$viewer")
warmup=$warmup_saved
sent_after=$(fleet_sent "$program/fleet.out")
# The screen as the stretch ends: sixteen panels, each with a picture.
ffmpeg -nostdin -loglevel error -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
  "$work/screen.png"
layout_line=$("$build/bench/viewer/live_panels_check" "$work/screen.png" "$X" "$Y" "$size") ||
  { echo "$layout_line" >&2; echo "the viewer does not show sixteen live panels" >&2; exit 1; }
# The exit ends every image control's thread, which then tells its counts.
stop_started "$viewer"
sent_total=$(fleet_sent "$program/fleet.out")
stop_started "$fleet_pid"
read -r viewer_drawn viewer_dropped < <(
  sed -nE 's/.*pictures drawn ([0-9]+), dropped ([0-9]+).*/\1 \2/p' "$program/viewer.out" |
    awk '{ d += $1; x += $2 } END { printf "%d %d\n", d, x }')
viewer_fetched=$(awk -v n=$((sent_after - sent_before)) -v s="$seconds" -v c="$cameras" \
  'BEGIN { printf "%.1f", n / s / c }')
viewer_shown=$(awk -v f="$viewer_fetched" -v d="$viewer_drawn" -v t="$sent_total" \
  'BEGIN { printf "%.1f", (t > 0 ? f * d / t : 0) }')
echo "viewer (16 panels, Xvfb): fetched ${viewer_fetched}/s per camera, shown ${viewer_shown}/s" \
  "per camera (drew ${viewer_drawn} of ${sent_total} pictures sent over its run, dropped" \
  "${viewer_dropped}), processor ${viewer_cores} cores, peak RSS ${viewer_mb} MB"
echo "  ${layout_line}"

# (b) The image controls alone; they measure themselves after their own
# two-second warm-up. Once handing every picture to the pipeline, as motion
# decodes every picture, and once at the viewer's display delay for sixteen
# cameras, so that the window's own share shows.
viewer_delay=120  # the viewer's DisplayDelay for 13 to 16 cameras
# Runs the controls with display delay $1; sets controls_line, controls_cores
# and controls_mb.
run_controls() {
  "$build/bench/live/sixteen_cameras_bench" "$seconds" "$cameras" 5 live "$rate" "$1" \
    >"$work/controls.out" 2>&1 &
  local controls=$!
  started+=("$controls")
  controls_mb=0
  while kill -0 "$controls" 2>/dev/null; do
    mb=$(peak_rss_mb "$controls" 2>/dev/null || echo 0)
    [[ -n "$mb" && "$mb" -gt "$controls_mb" ]] && controls_mb=$mb
    sleep 1
  done
  wait "$controls"
  controls_line=$(grep -m1 'processor' "$work/controls.out")
  controls_cores=$(sed -E 's/.*processor ([0-9.]+) cores.*/\1/' <<<"$controls_line")
}
run_controls "$viewer_delay"
paced_cores=$controls_cores
echo "image controls alone, ${viewer_delay} ms display delay: ${controls_line}, peak RSS ${controls_mb} MB"
run_controls 0
echo "image controls alone, every picture: ${controls_line}, peak RSS ${controls_mb} MB"
# (c) motion on the same pictures.
mdir="$work/motion"
start_pattern_fleet "$mdir"
{
  echo "daemon off"
  echo "setup_mode off"
  echo "log_level 4"
  echo "target_dir $mdir/out"
  echo "pid_file $mdir/motion.pid"
  echo "picture_output off"
  echo "movie_output off"
  echo "snapshot_interval 0"
  echo "stream_port 0"
  echo "webcontrol_port 0"
  for i in $(seq 1 "$cameras"); do echo "camera $mdir/camera$i.conf"; done
} >"$mdir/motion.conf"
i=0
while read -r port; do
  i=$((i + 1))
  {
    echo "camera_id $i"
    echo "netcam_url http://127.0.0.1:$port/mjpeg.cgi"
    echo "width ${size%x*}"
    echo "height ${size#*x}"
    echo "framerate $rate"
    echo "picture_output off"
    echo "movie_output off"
    echo "stream_port 0"
  } >"$mdir/camera$i.conf"
done < <(sed -nE 's/.*on 127\.0\.0\.1:([0-9]+)$/\1/p' "$mdir/fleet.out")
motion -n -c "$mdir/motion.conf" >"$mdir/motion.log" 2>&1 &
motion_pid=$!
started+=("$motion_pid")
sleep "$warmup"
sent_before=$(fleet_sent "$mdir/fleet.out")
fleet_before=$(cpu_ticks "$fleet_pid")
warmup_saved=$warmup
warmup=0
read -r motion_cores motion_mb < <(measure "$motion_pid")
warmup=$warmup_saved
fleet_after=$(cpu_ticks "$fleet_pid")
sent_after=$(fleet_sent "$mdir/fleet.out")
fleet_cores=$(awk -v t=$((fleet_after - fleet_before)) -v hz="$ticks_per_second" -v s="$seconds" \
  'BEGIN { printf "%.3f", t / hz / s }')
kill -0 "$motion_pid" 2>/dev/null || { echo "motion ended early:" >&2; tail "$mdir/motion.log" >&2; exit 1; }
motion_fetched=$(awk -v n=$((sent_after - sent_before)) -v s="$seconds" -v c="$cameras" \
  'BEGIN { printf "%.1f", n / s / c }')
echo "motion: fetched and decoded ${motion_fetched}/s per camera, processor ${motion_cores} cores," \
  "peak RSS ${motion_mb} MB"
controls_only=$(awk -v c="$controls_cores" -v f="$fleet_cores" 'BEGIN { printf "%.3f", c - f }')
paced_only=$(awk -v c="$paced_cores" -v f="$fleet_cores" 'BEGIN { printf "%.3f", c - f }')
echo "image controls alone without their cameras: processor ${controls_only} cores every picture," \
  "${paced_only} cores at ${viewer_delay} ms (the kit's sixteen cameras use ${fleet_cores} cores" \
  "serving motion the same pictures)"

awk -v v="$viewer_cores" -v c="$controls_only" -v p="$paced_only" -v m="$motion_cores" \
  -v vm="$viewer_mb" -v cm="$controls_mb" -v mm="$motion_mb" 'BEGIN {
  printf "ratios: viewer/motion processor %.2f, memory %.2f\n", v / m, vm / mm
  printf "        image controls alone (every picture)/motion processor %.2f, memory %.2f\n", c / m, cm / mm
  printf "        viewer/image controls alone at the same display delay processor %.2f\n", v / p
}'
