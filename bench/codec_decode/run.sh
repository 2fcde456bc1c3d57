#!/bin/sh
# Makes the decode benchmark's streams (once, in STREAMS) and runs the
# benchmark of the build BUILD on them, pinned to the cores CPUS.
#   run.sh BUILD [STREAMS=/tmp/codec-bench-streams] [CPUS=2-7] [ROUNDS=3]
set -eu
build=${1:?usage: run.sh BUILD [STREAMS] [CPUS] [ROUNDS]}
streams=${2:-/tmp/codec-bench-streams}
cpus=${3:-2-7}
rounds=${4:-3}
here=$(dirname "$0")
[ -d "$streams/set" ] || sh "$here/make_streams.sh" "$streams"
exec taskset -c "$cpus" "$build/bench/codec_decode/codec_decode_bench" \
    "$build/codec/tools/m4vdecode" --rounds "$rounds" "$streams"/set/*.m4v "$streams"/corpus/*.m4v
