#!/usr/bin/env bash
# Runs the skin reader's and the menu layout reader's fuzz targets for a
# bounded time each (default 60 s), seeded with the viewer's own skins and
# layout.
#   fuzz/run_ui_fuzz.sh [seconds] [build-folder]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seeds="$here/viewer/data/Lang/Standard"
for target in skin_fuzz toolbar_layout_fuzz; do
  "$here/scripts/fuzz.sh" "$target" "${1:-60}" "${2:-$here/build/fuzz}" "$seeds" -- -max_len=65536
done
