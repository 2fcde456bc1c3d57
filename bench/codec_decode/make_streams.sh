#!/bin/sh
# Makes the streams of the decode benchmark in OUTDIR: the codec's test
# corpus (each stream repeated until it holds at least 200 pictures, so that
# a decode takes long enough to time) and the benchmark's own set of
# bench_streams.txt (250 pictures each). Uses Debian's ffmpeg.
#   make_streams.sh OUTDIR
set -eu
out=${1:?usage: make_streams.sh OUTDIR}
here=$(dirname "$0")
corpus="$here/../../tests/codec/parse"
mkdir -p "$out/corpus" "$out/set"
sh "$corpus/make_corpus.sh" "$out/corpus.tmp" "$corpus/corpus_cases.txt" >/dev/null
grep -v '^[[:space:]]*#' "$corpus/corpus_cases.txt" | grep -v '^[[:space:]]*$' |
while read -r name source frames options; do
    copies=$(( (200 + frames - 1) / frames ))
    : > "$out/corpus/$name.m4v"
    i=0
    while [ "$i" -lt "$copies" ]; do
        cat "$out/corpus.tmp/$name.m4v" >> "$out/corpus/$name.m4v"
        i=$((i + 1))
    done
done
rm -rf "$out/corpus.tmp"
sh "$corpus/make_corpus.sh" "$out/set" "$here/bench_streams.txt" >/dev/null
echo "streams ready in $out/corpus and $out/set"
