#!/bin/sh
# The full-screen viewer's walk (viewer_show) over 24 MP JPEGs (two turned by
# orientation 6, one with a large embedded preview), a 24 MP HEIC and PNG, a
# video without a cached thumbnail and MP3 and FLAC files with covers, on
# screens of 1920 x 1080 and 3840 x 2160 with Resize on and off; beside it
# djpeg and heif-convert decode the same pictures, the floor of a decode at
# full scale.
# Usage: viewer_show.sh BUILD_DIR WORK_DIR
set -eu
build=$1
work=$2
here=$(dirname "$0")
files="$work/files"
[ -d "$files" ] || sh "$here/../tests/data/viewer/make-viewer-fixtures.sh" "$files" large

for size in "1920 1080" "3840 2160"; do
    for resize in 1 0; do
        echo "== screen $size, Resize $resize"
        # A fresh home each run: no thumbnail is left from the last.
        rm -rf "$work/home"
        mkdir -p "$work/home"
        XDG_DATA_HOME="$work/home" XDG_CACHE_HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
            "$build/bench/viewer_show" "$files" $size $resize
    done
done

echo "== djpeg -outfile /dev/null"
for f in "$files"/*.jpg; do
    start=$(date +%s%N)
    djpeg -outfile /dev/null "$f"
    echo "$(basename "$f") $(( ($(date +%s%N) - start) / 1000000 )) ms"
done
echo "== heif-convert (writes a PNG, whose encoding is counted too)"
for f in "$files"/*.heic; do
    start=$(date +%s%N)
    heif-convert "$f" "$work/heif-out.png" > /dev/null
    echo "$(basename "$f") $(( ($(date +%s%N) - start) / 1000000 )) ms"
done
rm -f "$work/heif-out.png"
