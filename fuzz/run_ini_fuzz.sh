#!/usr/bin/env bash
# Runs the INI reader's fuzz target for a bounded time (default 60 s), seeded
# with the sample profile in fuzz/corpus/ini_fuzz/.
#   fuzz/run_ini_fuzz.sh [seconds] [build-folder]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
exec "$here/scripts/fuzz.sh" ini_fuzz "${1:-60}" "${2:-$here/build/fuzz}" -- -max_len=4096
