#!/bin/sh
# Times file-rename (Debian package rename) renaming 100,000 files on tmpfs
# to distinct names, beside bench_rename's own run of the same work.
# Usage: rename_compare.sh <build dir>
set -eu
build=${1:-build}
work=$(mktemp -d /dev/shm/zentrovo-rename-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
seq -f 'f%06g.jpg' 0 99999 | xargs touch
start=$(date +%s.%N)
ls -f | grep '^f' | file-rename 's/^f(\d+)/r$1/'
end=$(date +%s.%N)
echo "file-rename: $(ls | grep -c '^r') files renamed in $(echo "$end - $start" | bc) s"
cd - >/dev/null
"$build"/bench/bench_rename --benchmark_filter='BM_RenameRun/same:0'
