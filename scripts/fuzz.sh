#!/usr/bin/env bash
# Builds one fuzz target with clang and runs it for a bounded time on a fresh corpus in a
# temporary folder, seeded from the seed folder (default fuzz/corpus/<target>/, when that
# folder exists) and, for the targets of the network readers, with seeds that
# fuzz/seeds/fuzz_seeds.cpp records from the kit cameras. Options after "--" go to the fuzzer.
# Exits non-zero when the fuzzer reports a finding; crash inputs are kept in the build
# folder's findings/<target>/.
#
#   scripts/fuzz.sh <target> [seconds] [build-folder] [seed-folder] [-- fuzzer options]
#       e.g. scripts/fuzz.sh regex_fuzz 60
#   scripts/fuzz.sh --build <build-folder> <cmake target>...
#       only configures the fuzz build and builds the targets (seed tools, for example)
#   scripts/fuzz.sh --all [seconds] [build-folder]
#       runs every target for the given time (default 60 s) with its seeds (the codec,
#       INI and UI targets through their fuzz/run_*_fuzz.sh), goes on after a finding,
#       and ends with a table of each target's inputs, inputs a second and result
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

configure_and_build() {
  local build=$1
  shift
  "$here/scripts/install-deps.sh" fuzz
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DPV_FUZZ=ON -DPV_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build" --target "$@"
}

if [[ ${1:-} == --build ]]; then
  build=${2:?usage: scripts/fuzz.sh --build <build-folder> <cmake target>...}
  shift 2
  configure_and_build "$build" "$@"
  exit 0
fi

if [[ ${1:-} == --all ]]; then
  seconds=${2:-60}
  build=${3:-$here/build/fuzz}
  FUZZ_SUMMARY=$(mktemp)
  export FUZZ_SUMMARY
  trap 'rm -f "$FUZZ_SUMMARY"' EXIT
  failed=0
  for runner in run_codec_fuzz run_ini_fuzz run_ui_fuzz; do
    "$here/fuzz/$runner.sh" "$seconds" "$build" || failed=1
  done
  grouped=" codec_parse_fuzz codec_decode_fuzz codec_ring_fuzz ini_fuzz skin_fuzz toolbar_layout_fuzz "
  for source in "$here"/fuzz/*_fuzz.cpp; do
    target=$(basename "$source" .cpp)
    [[ $grouped == *" $target "* ]] && continue
    "$0" "$target" "$seconds" "$build" || failed=1
  done
  { echo "target inputs inputs/s result"; cat "$FUZZ_SUMMARY"; } | column -t
  exit $failed
fi

usage="usage: scripts/fuzz.sh <target> [seconds] [build-folder] [seed-folder] [-- fuzzer options]"
target=${1:?$usage}
shift
positional=()
while [[ $# -gt 0 && $1 != -- ]]; do
  positional+=("$1")
  shift
done
[[ ${1:-} == -- ]] && shift
seconds=${positional[0]:-60}
build=${positional[1]:-$here/build/fuzz}
seeds=${positional[2]:-$here/fuzz/corpus/$target}

recorded=0
grep -q "\"$target\"" "$here/fuzz/seeds/fuzz_seeds.cpp" && recorded=1
if [[ $recorded -eq 1 ]]; then
  configure_and_build "$build" "$target" fuzz_seeds
else
  configure_and_build "$build" "$target"
fi

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
if [[ -d "$seeds" ]]; then
  cp -r "$seeds/." "$corpus/"
fi
if [[ $recorded -eq 1 ]]; then
  "$build/fuzz/fuzz_seeds" "$corpus" "$target"
fi
findings="$build/findings/$target"
mkdir -p "$findings"
log="$corpus.log"
trap 'rm -rf "$corpus" "$log"' EXIT
status=0
"$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" 2> >(tee "$log" >&2) ||
  status=$?
wait
if [[ -n ${FUZZ_SUMMARY:-} ]]; then
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  result=clean
  [[ $status -ne 0 ]] && result="finding(exit $status)"
  echo "$target $(stat number_of_executed_units) $(stat average_exec_per_sec) $result" \
    >>"$FUZZ_SUMMARY"
fi
exit $status
