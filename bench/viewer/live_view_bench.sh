#!/usr/bin/env bash
# Sixteen live cameras three ways, one after the other in one run, each for
# the same measured stretch: sixteen of the kit's loopback cameras at 640 x 480
# and 25 pictures a second
#
#   (a) shown by the viewer, Pelorix Pro, in its 16-panel layout under Xvfb:
#       pictures its cameras sent per camera and second (the viewer counts
#       no shown pictures it could report), its processor time in cores
#       (utime + stime of /proc/PID/stat over the stretch) and its peak RSS;
#   (b) fetched and decoded by sixteen image controls alone (the live-pictures
#       benchmark, bench/live/sixteen_cameras_bench), which reports its own
#       figures, plus its peak RSS;
#   (c) watched by Debian's motion, 16 cameras with "netcam_url" on the kit's
#       multipart cameras (boundary declared in the reply header), no output
#       files: processor time in cores and peak RSS;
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

for need in "$build/viewer/pelorixpro" "$build/tools/kitfleet" \
  "$build/bench/live/sixteen_cameras_bench"; do
  [[ -x "$need" ]] || { echo "missing $need (build it first)" >&2; exit 1; }
done
for tool in Xvfb xdotool motion; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/live_view_bench.XXXXXX")
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (the fields after the name,
# which may hold spaces, so counted from its closing parenthesis).
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}
peak_rss_mb() {
  awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}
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
wait_for_file() {
  for _ in $(seq 1 200); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  return 1
}
# Starts kit cameras in folder $1 (families $2); prints nothing, the fleet's
# pid is in $fleet_pid and its output in $1/fleet.out.
start_fleet() {
  mkdir -p "$1"
  "$build/tools/kitfleet" "$1" "$cameras" "$size" "$rate" "$2" >"$1/fleet.out" &
  fleet_pid=$!
  started+=("$fleet_pid")
  wait_for_file "$1/pelorixpro.ini"
  until [[ $(grep -c 'on 127.0.0.1' "$1/fleet.out") -ge $cameras ]]; do sleep 0.1; done
}
# Pictures the fleet $fleet_pid (output in $1) has sent so far.
fleet_sent() {
  local lines
  lines=$(grep -c 'sent' "$1" || true)
  kill -USR1 "$fleet_pid"
  until [[ $(grep -c 'sent' "$1" || true) -gt $lines ]]; do sleep 0.05; done
  grep 'sent' "$1" | tail -1 | awk '{ print $3 }'
}

# (a) The viewer under Xvfb.
display=140
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
started+=($!)
until [[ -e /tmp/.X11-unix/X$display ]]; do sleep 0.1; done
export DISPLAY=":$display"

program="$work/viewer"
start_fleet "$program" 1,2,4,50
cp "$build/viewer/pelorixpro" "$program/"
cp -r "$build/viewer/Lang" "$program/"
[[ -f "$build/viewer/Version.ini" ]] && cp "$build/viewer/Version.ini" "$program/Lang/"
mkdir -m 700 "$work/runtime"
PV_CLASS_REGISTRY="$build/classes.reg" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  "$program/pelorixpro" >"$work/viewer.out" 2>&1 &
viewer=$!
started+=("$viewer")
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^Pelorix Pro$' 2>/dev/null |
    head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "the viewer's window did not appear" >&2; cat "$work/viewer.out" >&2; exit 1; }
# The "Mode-8" button (16 panels): its centre in the main skin, from the
# window's origin.
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 2
xdotool mousemove --sync $((X + 218)) $((Y + 120)) click 1
sleep "$warmup"
sent_before=$(fleet_sent "$program/fleet.out")
warmup_saved=$warmup
warmup=0
read -r viewer_cores viewer_mb < <(measure "$viewer")
warmup=$warmup_saved
sent_after=$(fleet_sent "$program/fleet.out")
kill "$viewer" "$fleet_pid"
wait "$viewer" "$fleet_pid" 2>/dev/null || true
viewer_fetched=$(awk -v n=$((sent_after - sent_before)) -v s="$seconds" -v c="$cameras" \
  'BEGIN { printf "%.1f", n / s / c }')
echo "viewer (16 panels, Xvfb): fetched ${viewer_fetched}/s per camera," \
  "processor ${viewer_cores} cores, peak RSS ${viewer_mb} MB"

# (b) The image controls alone; they measure themselves after their own
# two-second warm-up.
"$build/bench/live/sixteen_cameras_bench" "$seconds" "$cameras" 5 live "$rate" \
  >"$work/controls.out" 2>&1 &
controls=$!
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
echo "image controls alone: ${controls_line}, peak RSS ${controls_mb} MB"

# (c) motion on the same pictures, as standard multipart streams.
mdir="$work/motion"
start_fleet "$mdir" 2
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
sent_before=$(fleet_sent "$mdir/fleet.out")
read -r motion_cores motion_mb < <(measure "$motion_pid")
sent_after=$(fleet_sent "$mdir/fleet.out")
kill -0 "$motion_pid" 2>/dev/null || { echo "motion ended early:" >&2; tail "$mdir/motion.log" >&2; exit 1; }
motion_fetched=$(awk -v n=$((sent_after - sent_before)) -v s=$((seconds + warmup)) -v c="$cameras" \
  'BEGIN { printf "%.1f", n / s / c }')
echo "motion: fetched ${motion_fetched}/s per camera, processor ${motion_cores} cores," \
  "peak RSS ${motion_mb} MB"

awk -v v="$viewer_cores" -v c="$controls_cores" -v m="$motion_cores" \
  -v vm="$viewer_mb" -v cm="$controls_mb" -v mm="$motion_mb" 'BEGIN {
  printf "ratios: viewer/motion processor %.2f, memory %.2f\n", v / m, vm / mm
  printf "        image controls alone/motion processor %.2f, memory %.2f\n", c / m, cm / mm
  printf "        viewer/image controls alone processor %.2f\n", v / c
}'
