#!/usr/bin/env bash
# Runs the codec's fuzz targets for a bounded time each (default 120 s): the
# parse target, seeded with pictures of the MPEG-4 test corpus (made by
# tests/codec/parse/make_corpus.sh with ffmpeg and split by m4vsplit), and the
# decode targets (whole pictures, ring input), seeded with the leading
# pictures of the small streams of fuzz/codec_decode_seed_cases.txt. Findings
# are kept in the build folder's findings/<target>/.
#   fuzz/run_codec_fuzz.sh [seconds] [build-folder]
set -euo pipefail

seconds=${1:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$here/build/fuzz}

"$here/scripts/fuzz.sh" --build "$build" m4vsplit

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/tests/codec/parse/make_corpus.sh" "$work/streams" >/dev/null
"$here/tests/codec/parse/make_corpus.sh" "$work/small" "$here/fuzz/codec_decode_seed_cases.txt" \
  >/dev/null
mkdir -p "$work/seeds" "$work/pictures" "$work/decode-seeds"
split_stream() {
  mkdir -p "$work/pictures/$2"
  "$build/codec/tools/m4vsplit" --quiet --write "$work/pictures/$2" "$1" >/dev/null
}
for stream in "$work"/streams/*_176x144.m4v "$work"/streams/bframes_q5_352x288.m4v; do
  name=$(basename "$stream" .m4v)
  split_stream "$stream" "$name"
  # Parse seeds: the option byte, then the first picture (with the sequence
  # header) and a few later ones.
  for picture in $(ls "$work/pictures/$name" | head -4); do
    { printf '\0'; cat "$work/pictures/$name/$picture"; } >"$work/seeds/$name-$picture"
  done
done
for stream in "$work"/small/*.m4v; do
  name=$(basename "$stream" .m4v)
  split_stream "$stream" "$name"
  # Decode seeds: the option byte, then as many leading pictures as fit in
  # the inputs' 4 KiB as one stream (every picture of an input is decoded:
  # short inputs keep the rate up).
  seed="$work/decode-seeds/$name"
  printf '\0' >"$seed"
  for picture in "$work/pictures/$name"/*; do
    (($(stat -c %s "$seed") + $(stat -c %s "$picture") > 4096)) && break
    cat "$picture" >>"$seed"
  done
done
"$here/scripts/fuzz.sh" codec_parse_fuzz "$seconds" "$build" "$work/seeds" -- -max_len=65536
for target in codec_decode_fuzz codec_ring_fuzz; do
  "$here/scripts/fuzz.sh" "$target" "$seconds" "$build" "$work/decode-seeds" -- -max_len=4096
done
