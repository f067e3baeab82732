#!/bin/sh
# Wall times of an identical-files search over one tree: identical_scan (a
# fresh cache database unless --keep-cache), `jdupes -r -q` and rmlint.
# Each tool runs once to warm the page cache, then once timed.
#
# Usage: scripts/compare-identical.sh [--keep-cache] TREE [identical_scan binary]
set -eu

keep_cache=0
if [ "${1:-}" = "--keep-cache" ]; then
    keep_cache=1
    shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--keep-cache] TREE [identical_scan]" >&2; exit 2; }
tree=$1
scan=${2:-$(dirname "$0")/../build/release/bench/identical_scan}
[ -x "$scan" ] || { echo "no identical_scan at $scan (configure with -DZENTROVO_BENCH=ON)" >&2; exit 2; }
for tool in jdupes rmlint; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"

# Seconds of wall time of the command, its output thrown away.
wall() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.3f\", $end - $start }"
}

run_scan() {
    [ "$keep_cache" -eq 1 ] || rm -rf "$home/data"
    HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
        "$scan" "$tree" 2>"$work/figures"
}
run_rmlint() {
    (cd "$work" && rmlint "$tree" -o fdupes:stdout)
}

run_scan >/dev/null 2>&1 || true
printf 'identical_scan  %s s\n' "$(wall run_scan)"
printf '                %s\n' "$(tail -n 1 "$work/figures")"
jdupes -r -q "$tree" >/dev/null 2>&1 || true
printf 'jdupes -r -q    %s s\n' "$(wall jdupes -r -q "$tree")"
run_rmlint >/dev/null 2>&1 || true
printf 'rmlint          %s s\n' "$(wall run_rmlint)"
