#!/usr/bin/env bash
# The picture reader's system calls and processor time, one build against
# another in one run: a reference build folder and a candidate build folder,
# both with sixteen_cameras_bench built (release builds).
#
#   bench/live/reader_calls_bench.sh REFERENCE_BUILD CANDIDATE_BUILD [rounds=3] [seconds=10]
#
# System calls: one family-2 camera for a few seconds under strace; the calls
# of the thread that reads the pictures (the one with the most recvfrom
# calls), per picture the camera sent (its sends that start a part; a send
# the socket took only in part goes on in sends that do not).
# Processor time: sixteen controls and cameras (bench/live/sixteen_cameras_bench),
# the two builds taking turns, `rounds` times; candidate/reference ratios of
# the cores used, min / median / max.
set -euo pipefail
reference=$1
candidate=$2
rounds=${3:-3}
seconds=${4:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_of() { echo "$1/bench/live/sixteen_cameras_bench"; }
for b in "$reference" "$candidate"; do
  [[ -x $(bench_of "$b") ]] || { echo "no sixteen_cameras_bench in $b" >&2; exit 2; }
done

calls_per_picture() {
  local trace=$work/trace
  QT_QPA_PLATFORM=offscreen strace -f -qq -e trace=ioctl,poll,recvfrom,sendto -o "$trace" \
    "$(bench_of "$1")" 4 1 >/dev/null 2>&1
  awk '
    { tid = $1 }
    / recvfrom\(/ { recv[tid]++ }
    / poll\(/ { poll[tid]++ }
    / ioctl\(.*FIONREAD/ { ioctl[tid]++ }
    / sendto\([0-9]+, "(HTTP\/1\.0 200|--)/ { pictures++ }
    END {
      best = ""; for (t in recv) if (best == "" || recv[t] > recv[best]) best = t
      total = recv[best] + poll[best] + ioctl[best]
      printf "pictures %d, per picture: recvfrom %.1f, poll %.1f, ioctl(FIONREAD) %.1f, all %.1f\n",
        pictures, recv[best] / pictures, poll[best] / pictures, ioctl[best] / pictures,
        total / pictures
    }' "$trace"
}

echo "system calls of the picture reader (one camera, 640x480, about 20 KB pictures):"
echo "  reference: $(calls_per_picture "$reference")"
echo "  candidate: $(calls_per_picture "$candidate")"

# "cores drawn-per-second-per-camera" of one run.
cores() {
  QT_QPA_PLATFORM=offscreen "$(bench_of "$1")" "$seconds" 16 2>/dev/null |
    sed -n 's/^live: .*drawn \([0-9.]*\)\/s per camera.*processor \([0-9.]*\) cores.*/\2 \1/p'
}
ratios=()
for ((r = 1; r <= rounds; r++)); do
  read -r ref ref_drawn < <(cores "$reference")
  read -r cand cand_drawn < <(cores "$candidate")
  ratio=$(awk -v a="$cand" -v b="$ref" 'BEGIN { printf "%.3f", a / b }')
  echo "round $r: reference $ref cores ($ref_drawn drawn/s a camera)," \
    "candidate $cand cores ($cand_drawn drawn/s a camera), ratio $ratio"
  ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -n |
  awk '{ v[NR] = $1 } END { printf "candidate/reference processor: min %s / median %s / max %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
