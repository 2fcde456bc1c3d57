#!/usr/bin/env bash
# Runs the skin reader's and the menu layout reader's fuzz targets for a
# bounded time each (default 60 s), seeded with the viewer's own skins and
# layout.
#   fuzz/run_ui_fuzz.sh [seconds] [build-folder]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seeds="$here/viewer/data/Lang/Standard"
# Inputs a little larger than the viewer's main skin (12 KB) and layout.
"$here/scripts/fuzz.sh" skin_fuzz "${1:-60}" "${2:-$here/build/fuzz}" "$seeds" -- -max_len=16384
"$here/scripts/fuzz.sh" toolbar_layout_fuzz "${1:-60}" "${2:-$here/build/fuzz}" "$seeds" -- \
  -max_len=4096
