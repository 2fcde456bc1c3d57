#!/usr/bin/env bash
# Starts the suite's main program, Pelorix Pro, from a build folder. The
# program reads what it ships (the language folder with its skins and
# Version.ini) from beside itself in the build, and writes its files (its
# settings main.ini, the camera profile, the login, the event log,
# snapshots, recordings) to a data folder:
#
#   run-main.sh BUILD
#       The demo: sixteen of the camera kit's loopback cameras
#       (tools/kitfleet) and a camera profile of them, in a temporary data
#       folder of the demo's own that goes when the program ends.
#   PROFILE=FILE run-main.sh BUILD
#       The operator's own cameras, in the operator's data folder
#       ($XDG_DATA_HOME/pelorixpro, else ~/.local/share/pelorixpro), where
#       the settings, logs and snapshots stay from one run to the next.
#       When the viewer has no camera profile yet, FILE is copied in as its
#       profile. A profile it has already is never replaced: when it differs
#       from FILE (it keeps what was changed in the viewer), the script says
#       so and starts nothing.
#
# Without a built viewer it starts the control host.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
export PV_CLASS_REGISTRY="$build/classes.reg"
viewer="$build/viewer/pelorixpro"
if [[ ! -x "$viewer" ]]; then
  if [[ -x "$build/tools/controlhost" ]]; then
    exec "$build/tools/controlhost" "${@:2}"
  fi
  echo "No program to start in $build" >&2
  exit 1
fi

if [[ -n "${PROFILE:-}" ]]; then
  if [[ ! -f "$PROFILE" || ! -r "$PROFILE" ]]; then
    echo "run-main: cannot read the camera profile $PROFILE" >&2
    exit 1
  fi
  # The profile the viewer opens (main.ini's choice, else pelorixpro.ini in
  # the data folder); the tool says why when there is no data folder.
  profile=$("$build/tools/cameraprofile" --in-use)
  if [[ ! -e "$profile" ]]; then
    (umask 077 && cp "$PROFILE" "$profile")
    echo "run-main: $PROFILE is now the viewer's camera profile $profile"
  elif ! cmp -s "$PROFILE" "$profile"; then
    cat >&2 <<EOF
run-main: the viewer has a camera profile already, $profile,
and it differs from $PROFILE (it keeps what was changed in the viewer).
It stays as it is and nothing was started. To start with it:
    make run PROFILE=$profile
To start from $PROFILE instead, move $profile away first.
EOF
    exit 1
  fi
  exec "$viewer" "${@:2}"
fi

data_home=$(mktemp -d "${TMPDIR:-/tmp}/pelorixpro-demo.XXXXXX")
data_home=$(cd "$data_home" && pwd)
fleet=""
program=""
cleanup() {
  for pid in $program $fleet; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $program $fleet; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$data_home"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -m 700 "$data_home/pelorixpro"
"$build/tools/kitfleet" "$data_home/pelorixpro" 16 &
fleet=$!
# The fleet encodes its cameras' pictures first, then writes the profile.
for _ in $(seq 1 1200); do
  [[ -f "$data_home/pelorixpro/pelorixpro.ini" ]] && break
  if ! kill -0 "$fleet" 2>/dev/null; then
    echo "run-main: the kit cameras did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ ! -f "$data_home/pelorixpro/pelorixpro.ini" ]]; then
  echo "run-main: the kit cameras did not write their camera profile" >&2
  exit 1
fi
# The viewer runs in the background so that a stop signal reaches this
# script's cleanup while it waits.
XDG_DATA_HOME="$data_home" "$viewer" "${@:2}" &
program=$!
status=0
wait "$program" || status=$?
program=""
exit "$status"
