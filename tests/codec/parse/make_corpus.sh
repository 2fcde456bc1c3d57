#!/bin/sh
# Makes the MPEG-4 visual test corpus: one elementary stream OUTDIR/<name>.m4v
# per line of the case table (default: corpus_cases.txt beside this script).
#   make_corpus.sh OUTDIR [CASES]
set -eu
out=${1:?usage: make_corpus.sh OUTDIR [CASES]}
cases=${2:-$(dirname "$0")/corpus_cases.txt}
command -v ffmpeg >/dev/null || { echo "make_corpus.sh: ffmpeg not installed" >&2; exit 1; }
mkdir -p "$out"
grep -v '^[[:space:]]*#' "$cases" | grep -v '^[[:space:]]*$' |
while read -r name source frames options; do
    # ffmpeg's encoder writes another stream on another thread count (its
    # default follows the machine's cores) and without bit-exact arithmetic:
    # every case names both, so the corpus is the same on every machine.
    case " $options " in
        *" -threads "*bitexact* | *bitexact*" -threads "*) ;;
        *) echo "make_corpus.sh: case $name needs -threads N and -flags +bitexact" >&2; exit 1 ;;
    esac
    # shellcheck disable=SC2086  # the options are a word list on purpose
    ffmpeg -nostdin -v error -y -f lavfi -i "$source" -frames:v "$frames" \
        -c:v mpeg4 -strict very $options -f m4v "$out/$name.m4v.tmp"
    mv "$out/$name.m4v.tmp" "$out/$name.m4v"
done
echo "corpus ready in $out"
