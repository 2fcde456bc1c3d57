# Shared by the viewer benchmarks (sourced, not run): process figures from
# /proc, and the viewer with the kit's cameras under an X server of the
# benchmark's own, every program started here ended by its process id.
#
# Before sourcing, set `build` (a release build folder); then bench_begin.

started=()
# Checks what the benchmark `$1` needs (paths with a slash: programs of the
# build; other names: programs of the system), makes its folder `work`
# (removed at the end with every program started here) and starts its X
# server.
bench_begin() {
  local name=$1 need
  shift
  for need in "$@"; do
    if [[ $need == */* ]]; then
      [[ -x "$build/$need" ]] || { echo "missing $build/$need (build it first)" >&2; exit 1; }
    else
      command -v "$need" >/dev/null || { echo "missing $need (scripts/install-deps.sh)" >&2; exit 1; }
    fi
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  trap bench_cleanup EXIT
  start_xvfb
}
bench_cleanup() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}

# Ends programs started here and forgets them, so that no later kill can
# meet a process that took over their ids.
stop_started() {
  local pid kept=()
  kill "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
  for pid in "${started[@]}"; do
    [[ " $* " == *" $pid "* ]] || kept+=("$pid")
  done
  started=("${kept[@]}")
}

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (the fields after the name,
# which may hold spaces, so counted from its closing parenthesis).
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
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
peak_rss_mb() {
  awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}
rss_mb() {
  awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}
wait_for_file() {
  for _ in $(seq 1 600); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  return 1
}

# An X server of its own on the first free display; exports DISPLAY.
start_xvfb() {
  local display=140
  while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  started+=($!)
  until [[ -e /tmp/.X11-unix/X$display ]]; do sleep 0.1; done
  export DISPLAY=":$display"
}

# Starts the kit's cameras with their camera profile in the data folder
# $1/pelorixpro (the remaining arguments go to kitfleet after the count);
# sets fleet_pid; its output is in $1/fleet.out.
start_fleet() {
  mkdir -p -m 700 "$1/pelorixpro"
  "$build/tools/kitfleet" "$1/pelorixpro" "${@:2}" >"$1/fleet.out" &
  fleet_pid=$!
  started+=("$fleet_pid")
  wait_for_file "$1/pelorixpro/pelorixpro.ini"
}

# Pictures the fleet $fleet_pid (output in $1) has sent so far.
fleet_sent() {
  local lines
  lines=$(grep -c 'sent' "$1" || true)
  kill -USR1 "$fleet_pid"
  until [[ $(grep -c 'sent' "$1" || true) -gt $lines ]]; do sleep 0.05; done
  grep 'sent' "$1" | tail -1 | awk '{ print $3 }'
}

# Starts the viewer of the build with its data folder in $1 (where
# start_fleet put the profile) and a runtime folder of its own; sets
# viewer_pid and window, and the window's origin in X and Y.
start_viewer() {
  mkdir -p -m 700 "$1/runtime"
  PV_CLASS_REGISTRY="$build/classes.reg" XDG_RUNTIME_DIR="$1/runtime" XDG_DATA_HOME="$1" \
    QT_QPA_PLATFORM=xcb "$build/viewer/pelorixpro" >"$1/viewer.out" 2>&1 &
  viewer_pid=$!
  started+=("$viewer_pid")
  window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --all --onlyvisible --name '^Pelorix Pro$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || { echo "the viewer's window did not appear" >&2; cat "$1/viewer.out" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# What an operator does, from the window's origin: a button of the main
# skin (Mode-1: one panel, Mode-2: four, Mode-8: sixteen, Up and Down: the
# page before and after, Full: full screen, Zoom, Status: the status panel
# on and off), Row-N (camera N in the camera list) or Escape (leaves full
# screen).
click_skin() {
  local at
  case "$1" in
    Mode-1) at="98 85" ;;
    Mode-2) at="138 85" ;;
    Mode-8) at="218 120" ;;
    Up) at="50 85" ;;
    Down) at="50 120" ;;
    Full) at="282 85" ;;
    Zoom) at="833 539" ;;
    Status) at="941 539" ;;
    Row-*) at="60 $((308 + 16 * (${1#Row-} - 1)))" ;;
    Escape)
      xdotool key Escape
      return
      ;;
    *) echo "no such button: $1" >&2; return 1 ;;
  esac
  read -r dx dy <<<"$at"
  xdotool mousemove --sync $((X + dx)) $((Y + dy)) click 1
}

# min median max of the numbers on standard input.
min_median_max() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", v[1], m, v[NR] }'
}
