#!/bin/sh
# Draws the full-screen viewer's three default pictures (256 x 256, with
# alpha) with ImageMagick into src/ui/dialogs/pictures/: a file that shows
# no picture of its own shows the one of its kind.
set -eu
OUT="$(dirname "$0")/../src/ui/dialogs/pictures"
mkdir -p "$OUT"
BODY="#3A6EA5"
LIGHT="#DCE8F6"
# draw <file> <ImageMagick drawing arguments>
draw() {
    out="$1"
    shift
    # No time stamps: drawing again gives the same bytes.
    convert -size 256x256 xc:none -fill "$BODY" -stroke "$LIGHT" -strokewidth 6 \
        -draw "roundrectangle 20,36 236,220 24,24" -stroke none -fill "$LIGHT" "$@" \
        -strip -define png:exclude-chunks=date,time "$out"
}
draw "$OUT/ViewerImage.png" -draw "circle 176,82 176,102" \
    -draw "polygon 40,200 104,104 150,170 172,140 216,200"
draw "$OUT/ViewerVideo.png" -draw "rectangle 36,52 220,66" -draw "rectangle 36,190 220,204" \
    -draw "polygon 104,88 104,168 172,128"
draw "$OUT/ViewerAudio.png" -draw "rectangle 140,64 152,164" -draw "polygon 140,64 196,80 196,104 152,90" \
    -draw "ellipse 124,168 28,20 0,360"
