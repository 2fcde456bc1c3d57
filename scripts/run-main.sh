#!/usr/bin/env bash
# Starts the suite's main program, Pelorix Pro, from a build folder (the
# control host when no viewer was built).
set -euo pipefail
build=${1:?build folder}
export PV_CLASS_REGISTRY="$build/classes.reg"
for prog in "$build/viewer/pelorixpro" "$build/tools/controlhost"; do
  if [[ -x "$prog" ]]; then
    exec "$prog" "${@:2}"
  fi
done
echo "No program to start in $build" >&2
exit 1
