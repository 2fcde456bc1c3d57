#!/usr/bin/env bash
# Starts the suite's main program, Pelorix Pro, from a build folder, in a
# temporary program folder of its own (the program, its language folder and
# a camera profile), removed when the program ends:
#
#   run-main.sh BUILD            sixteen of the camera kit's loopback cameras
#                                and a profile of them
#   PROFILE=FILE run-main.sh BUILD   the camera profile FILE, no kit cameras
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

folder=$(mktemp -d "${TMPDIR:-/tmp}/pelorixpro.XXXXXX")
fleet=""
cleanup() {
  if [[ -n "$fleet" ]]; then
    kill "$fleet" 2>/dev/null || true
    wait "$fleet" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT
cp "$viewer" "$folder/"
cp -r "$build/viewer/Lang" "$folder/"

if [[ -n "${PROFILE:-}" ]]; then
  cp "$PROFILE" "$folder/pelorixpro.ini"
else
  "$build/tools/kitfleet" "$folder" 16 &
  fleet=$!
  for _ in $(seq 1 100); do
    [[ -f "$folder/pelorixpro.ini" ]] && break
    if ! kill -0 "$fleet" 2>/dev/null; then
      echo "The kit cameras did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
fi
"$folder/pelorixpro" "${@:2}"
