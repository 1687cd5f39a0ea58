#!/bin/bash
# fuzz.sh <build dir> <seconds> <workers>: runs the document window's fuzz
# target on the committed seeds and a working corpus kept in the build dir.
# Inputs that crashed it are copied to tests/fuzz/regressions/pending/.
set -eu -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
workers=$3
work=$build/fuzz
# Each run reports its own findings.
rm -rf "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"
pending=$root/tests/fuzz/regressions/pending
mkdir -p "$pending"

# Leak checking is off, for each input and at the exit of each worker: Qt
# and fontconfig fill caches of their own on first use, which the checker
# would take for a leak of the input that first needed them, and a heap
# scan after nearly every input would halve the speed. test_fuzzreplay
# checks for leaks once, after all seeds and regressions. Shorter
# allocation stacks and a smaller quarantine keep the allocator, which Qt
# keeps busy, from slowing every input down by half.
# 2 GB of memory and 30 s per input are far beyond what any input of at
# most 32 KB needs (the deepest accepted nesting takes seconds under the
# sanitizers); past them the input is a finding.
export ASAN_OPTIONS=detect_leaks=0:malloc_context_size=8:quarantine_size_mb=64
set +e
QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_editwindow" \
    -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" \
    -max_len=32768 -rss_limit_mb=2048 -timeout=30 -detect_leaks=0 \
    -dict="$root/tests/fuzz/xml.dict" -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$root/tests/fuzz/seeds" "$root/tests/fuzz/regressions" \
    2>&1 | tee "$work/fuzz.log"
status=$?
set -e

seeds=$(cd "$root" && sha1sum tests/fuzz/seeds/*)
found=0
for input in "$work"/artifacts/crash-* "$work"/artifacts/leak-* \
             "$work"/artifacts/oom-* "$work"/artifacts/timeout-*; do
    [ -f "$input" ] || continue
    name=$(basename "$input")
    if [ -f "$root/tests/fuzz/regressions/$name" ]; then
        echo "Finding again: tests/fuzz/regressions/$name"
    elif seed=$(echo "$seeds" | grep "^${name#*-} "); then
        echo "Finding: the seed ${seed#*  }"
    else
        cp "$input" "$pending/$name"
        echo "Finding: tests/fuzz/regressions/pending/$name"
    fi
    found=1
done
[ "$found" -eq 0 ] || exit 1
exit "$status"
