#!/bin/sh
# Quillmere beside XML Copy Editor, the editor users would pick instead: both
# open the same typical documents through their own open dialogs, in turn,
# and the shared tool prints the time until each is quiet and its peak memory.
# Usage: bench/sidebyside.sh [BUILD_DIR] [MEGABYTES...]   (default: build, 10 50)
# Environment as for the tool: RUNS (3 here), DISP, CORES, ONLY; SIDEBYSIDE names
# the tool where shared/ is not beside the checkout (a worktree elsewhere).
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 10 50
tool=${SIDEBYSIDE:-$repo/../shared/tools/sidebyside.sh}

missing=""
command -v xmlcopyeditor >/dev/null 2>&1 || missing="$missing xmlcopyeditor"
for program in Xvfb openbox xdotool bc; do
    command -v $program >/dev/null 2>&1 || missing="$missing $program"
done
if [ -n "$missing" ]; then
    echo "Not run: missing$missing (Debian packages xmlcopyeditor, xvfb, openbox, xdotool, bc)."
    exit 0
fi
if [ ! -x "$tool" ]; then
    echo "Not run: no side-by-side tool at $tool."
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-sidebyside.XXXXXX")
trap 'rm -rf "$work"' EXIT
files=""
for megabytes in "$@"; do
    file=$work/typical-$megabytes.xml
    "$build/bench/bench_open" --write typical "$megabytes" "$file" 2>/dev/null || exit 1
    files="$files $file"
done
echo "load before: $(uptime)"
RUNS=${RUNS:-3} "$tool" "$build/shell/quillmere" $files
echo "load after: $(uptime)"
