#!/usr/bin/env bash
# Builds the INI reader's fuzz target with clang and runs it for a bounded
# time (default 60 s) on a corpus in a temporary folder seeded with a sample
# profile.  Usage: fuzz/run_ini_fuzz.sh [seconds] [build-folder]
set -euo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$here/build/fuzz}

"$here/scripts/install-deps.sh" fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DPV_FUZZ=ON -DPV_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target ini_fuzz

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
printf '[General]\r\nID=PelorixPro\r\nCamCount=1\r\n[Cam1]\r\nAssign=True\r\nServerName="  x "\r\n' \
  >"$corpus/profile.ini"
"$build/fuzz/ini_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 "$corpus"
