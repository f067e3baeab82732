#!/bin/sh
# Wall time and peak resident memory of identical-files searches over trees,
# side by side: identical_scan's first scan (a fresh cache database) and its
# second scan (the cache of the first kept), `jdupes -r -q -Q`, `jdupes -r -q`
# and rmlint. Each tool runs once untimed to warm the page cache; then RUNS
# rounds run every tool once in turn (alternated, so a busy machine weighs on
# all of them alike). Figures are medians of the rounds; the ratios compare
# identical_scan with `jdupes -r -q -Q`, and the last tree's first scan with
# the first tree's.
#
# With --base BIN a second identical_scan (an earlier build) runs in the same
# rounds, as base-first and base-second, for before/after figures.
#
# identical_scan's own figures line is printed after each of its runs; where
# it names the files table's exclusive lock takes (tf_exclusive), their mean
# per file found is reported as well: what the scan's lock granularity costs,
# a figure that, unlike wall time, a busy machine does not disturb.
#
# Usage: scripts/compare-identical.sh [--runs N] [--no-rmlint] [--scan BIN] [--base BIN] TREE...
# (BIN: build/bench/bench/identical_scan or build/release/bench/identical_scan)
set -eu

runs=3
rmlint=1
scan=""
base=""
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-rmlint) rmlint=0; shift ;;
    --scan) scan=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --keep-cache) echo "--keep-cache is gone: the second scan is always measured" >&2; exit 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] [--no-rmlint] [--scan BIN] [--base BIN] TREE..." >&2; exit 2; }
[ -z "$base" ] || [ -x "$base" ] || { echo "no identical_scan at $base" >&2; exit 2; }
here=$(dirname "$0")
if [ -z "$scan" ]; then
    for build in bench release; do
        if [ -x "$here/../build/$build/bench/identical_scan" ]; then
            scan=$here/../build/$build/bench/identical_scan
            break
        fi
    done
fi
[ -n "$scan" ] && [ -x "$scan" ] || { echo "no identical_scan (configure with -DZENTROVO_BENCH=ON)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is missing (scripts/install-deps.sh)" >&2; exit 2; }
for tool in jdupes rmlint; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"

# Appends "TOOL TREE SECONDS KILOBYTES CPU-SECONDS" of one run to the figures; the
# command's output is thrown away.
measure() {
    tool=$1 tree=$2
    shift 2
    /usr/bin/time -o "$work/time" -f '%e %M %U %S' "$@" >/dev/null 2>"$work/stderr" || true
    tail -n 1 "$work/time" | awk -v tool="$tool" -v tree="$tree" '{ print tool, tree, $1, $2, $3 + $4 }' >>"$work/figures"
}

# identical_scan with the cache database under the scratch home (warm-up).
scan_env() {
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "$@"
}

# The figures line identical_scan ends its standard error with.
scan_line() {
    grep '^files=' "$work/stderr" | tail -n 1 || true
}

# "PREFIX TREE FILES TAKES" of the last identical_scan run, when its figures
# line names the lock takes.
record_takes() {
    scan_line | awk -v tool="$1" -v tree="$2" '{
        files = ""; takes = ""
        for (i = 1; i <= NF; i++) {
            split($i, kv, "=")
            if (kv[1] == "files") files = kv[2]
            if (kv[1] == "tf_exclusive") takes = kv[2]
        }
        if (files != "" && takes != "") print tool, tree, files, takes
    }' >>"$work/takes"
}

# One first scan (a fresh cache database) and one second scan of BIN,
# measured as PREFIX-first and PREFIX-second.
scan_pair() {
    prefix=$1 bin=$2 tree=$3
    rm -rf "$home/data"
    measure "$prefix-first" "$tree" env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" "$bin" "$tree"
    printf '  %s first:  %s\n' "$prefix" "$(scan_line)"
    record_takes "$prefix-first" "$tree"
    measure "$prefix-second" "$tree" env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" "$bin" "$tree"
    printf '  %s second: %s\n' "$prefix" "$(scan_line)"
    record_takes "$prefix-second" "$tree"
}

run_round() {
    tree=$1
    scan_pair scan "$scan" "$tree"
    measure jdupes-Q "$tree" jdupes -r -q -Q "$tree"
    [ -z "$base" ] || scan_pair base "$base" "$tree"
    measure jdupes "$tree" jdupes -r -q "$tree"
    if [ "$rmlint" -eq 1 ]; then
        measure rmlint "$tree" sh -c 'cd "$1" && rmlint "$2" -o fdupes:stdout' sh "$work" "$tree"
    fi
}

for tree in "$@"; do
    [ -d "$tree" ] || { echo "$tree is not a folder" >&2; exit 2; }
    echo "== $tree ($(find "$tree" -type f | wc -l) files)"
    # Warm-up: every tool reads the tree once, untimed.
    rm -rf "$home/data"
    scan_env "$scan" "$tree" >/dev/null 2>&1 || true
    jdupes -r -q -Q "$tree" >/dev/null 2>&1 || true
    [ "$rmlint" -eq 0 ] || (cd "$work" && rmlint "$tree" -o fdupes:stdout >/dev/null 2>&1) || true
    i=1
    while [ "$i" -le "$runs" ]; do
        echo "round $i"
        run_round "$tree"
        i=$((i + 1))
    done
done

awk -v trees="$*" '
function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) {
            t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{
    key = $1 SUBSEP $2
    secs[key] = secs[key] " " $3
    kb[key] = kb[key] " " $4
    cpu[key] = cpu[key] " " $5
    all[key] = all[key] " " $3 "s/" int($4 / 1024) "MB"
    if (!($2 in seen)) { seen[$2] = 1; order[++ntrees] = $2 }
    if (!($1 in tseen)) { tseen[$1] = 1; tools[++ntools] = $1 }
}
END {
    printf "\n%-12s %-24s %9s %9s %9s   %s\n", "tool", "tree", "median s", "median MB", "cpu s", "runs (s/MB)"
    for (t = 1; t <= ntrees; t++)
        for (u = 1; u <= ntools; u++) {
            key = tools[u] SUBSEP order[t]
            if (!(key in secs)) continue
            s[key] = median(secs[key]); m[key] = median(kb[key]) / 1024; c[key] = median(cpu[key])
            printf "%-12s %-24s %9.3f %9.1f %9.2f  %s\n", tools[u], order[t], s[key], m[key], c[key], all[key]
        }
    print ""
    for (t = 1; t <= ntrees; t++) {
        j = "jdupes-Q" SUBSEP order[t]
        if (!(j in s) || s[j] == 0 || m[j] == 0) continue
        for (p = 1; p <= 2; p++) {
            prefix = p == 1 ? "scan" : "base"
            f = prefix "-first" SUBSEP order[t]; n = prefix "-second" SUBSEP order[t]
            if (!(f in s)) continue
            printf "%s %s: first/jdupes-Q time %.2f (goal <= 0.5), memory %.2f (goal <= 2); second/jdupes-Q time %.2f (goal <= 0.5)\n",
                prefix, order[t], s[f] / s[j], m[f] / m[j], s[n] / s[j]
        }
    }
    if (ntrees >= 2)
        for (p = 1; p <= 2; p++) {
            prefix = p == 1 ? "scan" : "base"
            a = prefix "-first" SUBSEP order[1]; b = prefix "-first" SUBSEP order[ntrees]
            if (a in s && s[a] > 0)
                printf "%s first scan, %s / %s: time %.2f (goal <= 3.2 for 3x the files)\n", prefix, order[ntrees], order[1], s[b] / s[a]
        }
}' "$work/figures"

if [ -s "$work/takes" ]; then
    echo
    awk '{
        key = $1 " " $2
        if (!(key in n)) order[++k] = key
        n[key]++; files[key] += $3; takes[key] += $4
    }
    END {
        for (i = 1; i <= k; i++) {
            key = order[i]
            printf "%s: files table exclusive takes %.0f, %.2f per file (mean of %d runs)\n",
                key, takes[key] / n[key], takes[key] / files[key], n[key]
        }
    }' "$work/takes"
fi
