#!/usr/bin/env bash
# Builds one fuzz target with clang and runs it for a bounded time on a fresh corpus in a
# temporary folder, seeded from fuzz/corpus/<target>/ when that folder exists. Exits non-zero
# when the fuzzer reports a finding; crash inputs are kept in the build folder's findings/.
#
#   scripts/fuzz.sh <target> [seconds] [build-folder]      e.g. scripts/fuzz.sh regex_fuzz 60
set -euo pipefail

target=${1:?usage: scripts/fuzz.sh <target> [seconds] [build-folder]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-$here/build/fuzz}

"$here/scripts/install-deps.sh" fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DPV_FUZZ=ON -DPV_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target "$target"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
if [[ -d "$here/fuzz/corpus/$target" ]]; then
  cp -r "$here/fuzz/corpus/$target/." "$corpus/"
fi
findings="$build/findings/$target"
mkdir -p "$findings"
"$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$corpus"
