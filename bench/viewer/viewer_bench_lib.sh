# The pieces the viewer's benchmark scripts share, sourced by them: the
# processes they start and end, a process's processor time and peak memory,
# the kit's camera fleet and its count of pictures sent, Xvfb, and the viewer
# itself started in a program folder of its own.
#
# The caller sets: build (a release build folder), work (a folder of its
# own), cameras, size, rate.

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
# Cores process $1 used over $2 seconds from now.
cores_over() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$2"
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$2" \
    'BEGIN { printf "%.3f\n", t / hz / s }'
}
wait_for_file() {
  for _ in $(seq 1 200); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  return 1
}
# Starts the kit's patterned family-2 cameras in folder $1 (which gets their
# camera profile); the fleet's pid is in $fleet_pid, its output in
# $1/fleet.out.
start_fleet() {
  mkdir -p "$1"
  "$build/tools/kitfleet" "$1" "$cameras" "$size" "$rate" 2 pattern >"$1/fleet.out" &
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
# An X server of our own; DISPLAY names it.
start_xvfb() {
  local display=140
  while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  started+=($!)
  until [[ -e /tmp/.X11-unix/X$display ]]; do sleep 0.1; done
  export DISPLAY=":$display"
}
# Starts the viewer in program folder $1 (which also is its data folder and
# holds its settings) with its output in $2; $viewer is its pid, $X and $Y
# its window's place.
start_viewer() {
  cp "$build/viewer/pelorixpro" "$1/"
  cp -r "$build/viewer/Lang" "$1/"
  [[ -f "$build/viewer/Version.ini" ]] && cp "$build/viewer/Version.ini" "$1/Lang/"
  mkdir -p -m 700 "$1/runtime" "$1/data"
  ln -sfn "$1" "$1/data/pelorixpro"
  PV_DEBUG_OUTPUT=1 PV_CLASS_REGISTRY="$build/classes.reg" XDG_RUNTIME_DIR="$1/runtime" \
    XDG_DATA_HOME="$1/data" QT_QPA_PLATFORM=xcb "$1/pelorixpro" >"$2" 2>&1 &
  viewer=$!
  started+=("$viewer")
  local window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^Pelorix Pro$' 2>/dev/null |
      head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || { echo "the viewer's window did not appear" >&2; cat "$2" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
# The "Mode-8" button (16 panels): its centre in the main skin, from the
# window's origin.
show_sixteen_panels() {
  xdotool mousemove --sync $((X + 218)) $((Y + 120)) click 1
}
