#!/bin/sh
# similar_scan over a small generated set: three pictures, each with a copy
# resized to half and one recompressed as JPEG at quality 60. At level 3
# every copy must stand in one group with its original and nothing else, and
# a second run over the unchanged files must decode none of them.
#
# Usage: similar-scan-check.sh SIMILAR_SCAN
set -eu
scan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/set" "$work/home"
for seed in 1 2 3; do
    convert -seed "$seed" -size 640x480 plasma:fractal -blur 0x2 "$work/set/p$seed.png"
    convert "$work/set/p$seed.png" -resize 50% "$work/set/p$seed-half.jpg"
    convert "$work/set/p$seed.png" -quality 60 "$work/set/p$seed-q60.jpg"
done

run() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" "$scan" --kind image --level 3 "$work/set" >"$work/groups" 2>"$work/figures"
}

# Each group as its file names sorted on one line, the groups sorted.
groups() {
    python3 - "$work/groups" "$work/set/" <<'PY'
import sys
text = open(sys.argv[1]).read()
groups = [sorted(p.replace(sys.argv[2], "") for p in block.split("\n") if p) for block in text.split("\n\n")]
for g in sorted(" ".join(g) for g in groups if g):
    print(g)
PY
}

expected="p1-half.jpg p1-q60.jpg p1.png
p2-half.jpg p2-q60.jpg p2.png
p3-half.jpg p3-q60.jpg p3.png"

run
found=$(groups)
if [ "$found" != "$expected" ]; then
    echo "groups at level 3:" >&2
    echo "$found" >&2
    exit 1
fi
grep -q '^files=9 groups=3 duplicates=6 decoded=9 seconds=' "$work/figures" || { cat "$work/figures" >&2; exit 1; }
run
grep -q ' decoded=0 ' "$work/figures" || { echo "second run:" >&2; cat "$work/figures" >&2; exit 1; }
echo "similar_scan: copies grouped with their originals; second run decoded nothing"
