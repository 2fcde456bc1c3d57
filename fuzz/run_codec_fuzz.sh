#!/usr/bin/env bash
# Builds the codec parse fuzz target with clang and runs it for a bounded time
# (default 120 s), seeded with pictures of the MPEG-4 test corpus (made by
# tests/codec/make_corpus.sh with ffmpeg and split by m4vsplit). Findings are
# kept in the build folder's findings/codec_parse_fuzz/.
#   fuzz/run_codec_fuzz.sh [seconds] [build-folder]
set -euo pipefail

seconds=${1:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$here/build/fuzz}

"$here/scripts/install-deps.sh" fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DPV_FUZZ=ON -DPV_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target codec_parse_fuzz m4vsplit

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/tests/codec/make_corpus.sh" "$work/streams" >/dev/null
mkdir -p "$work/seeds" "$work/pictures"
for stream in "$work"/streams/*_176x144.m4v "$work"/streams/bframes_q5_352x288.m4v; do
  name=$(basename "$stream" .m4v)
  mkdir -p "$work/pictures/$name"
  "$build/codec/tools/m4vsplit" --quiet --write "$work/pictures/$name" "$stream" >/dev/null
  # Seeds: the option byte, then the first picture (with the sequence header)
  # and a few later ones.
  for picture in $(ls "$work/pictures/$name" | head -4); do
    { printf '\0'; cat "$work/pictures/$name/$picture"; } >"$work/seeds/$name-$picture"
  done
done
findings="$build/findings/codec_parse_fuzz"
mkdir -p "$findings"
"$build/fuzz/codec_parse_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$work/seeds"
