#!/bin/sh
# The full-screen viewer's walk (viewer_show) over 24 MP JPEGs (two turned by
# orientation 6, one with a large embedded preview), a 24 MP HEIC and PNG, a
# video without a cached thumbnail and MP3 and FLAC files with covers, on
# screens of 1920 x 1080 and 3840 x 2160 with Resize on and off; beside it
# djpeg, heif-convert and ImageMagick (PNG and WebP to PPM) decode the same
# pictures, the floor of a decode at full scale. Last, for each screen with
# Resize on, the first shows over those decodes: the JPEGs' mean over the
# decoders' mean, the HEIC's, the PNG's and the WebP's each over its own.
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
            "$build/bench/viewer_show" "$files" $size $resize | tee "$work/show-${size% *}-$resize.txt"
    done
done

: > "$work/decoders.txt"
# timed <name> <command...>: one decode, its milliseconds kept by file name.
timed() {
    name=$1
    shift
    start=$(date +%s%N)
    "$@" > /dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "$name $ms ms"
    echo "$name $ms" >> "$work/decoders.txt"
}
echo "== djpeg -outfile /dev/null"
for f in "$files"/*.jpg; do
    timed "$(basename "$f")" djpeg -outfile /dev/null "$f"
done
echo "== heif-convert (writes a PNG, whose encoding is counted too)"
for f in "$files"/*.heic; do
    timed "$(basename "$f")" heif-convert "$f" "$work/heif-out.png"
done
rm -f "$work/heif-out.png"
echo "== convert FILE.png ppm:-"
for f in "$files"/*.png; do
    timed "$(basename "$f")" convert "$f" ppm:-
done

# dwebp is not among the tools the project installs; ImageMagick decodes
# WebP through the same libwebp.
echo "== convert FILE.webp ppm:-"
for f in "$files"/*.webp; do
    timed "$(basename "$f")" convert "$f" ppm:-
done

echo "== first show over the decoder's time, Resize 1"
for width in 1920 3840; do
    awk -v screen="$width" '
        FNR == NR { decoder[$1] = $2; next }
        $3 == "" || $2 !~ /^[0-9.]+$/ { next }
        $1 ~ /\.jpg$/ && ($1 in decoder) { show += $2; floor += decoder[$1]; n++ }
        $1 ~ /\.(heic|png|webp)$/ && ($1 in decoder) && decoder[$1] > 0 {
            printf "screen %s: %s %.1f ms, %.2fx\n", screen, $1, $2, $2 / decoder[$1]
        }
        END { if (n > 0 && floor > 0) printf "screen %s: JPEG mean %.1f ms, %.2fx djpeg\n", screen, show / n, show / floor }
    ' "$work/decoders.txt" "$work/show-$width-1.txt"
done
