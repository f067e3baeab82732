#!/bin/sh
# Regenerates the PSD fixtures of the decoding tests: a small document with
# an EXIF resource (orientation 6 and the pixel size, as Photoshop writes
# them) and a JPEG thumbnail resource.
set -e
out="${1:-$(dirname "$0")/../tests/data/decode}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 12x8 gradient:red-blue -depth 8 "$tmp/picture.psd"
convert -size 8x6 xc:green -quality 80 "$tmp/thumb.jpg"
exiftool -q -overwrite_original -Orientation#=6 -ExifImageWidth=12 -ExifImageHeight=8 "-PhotoshopThumbnail<=$tmp/thumb.jpg" "$tmp/picture.psd"
cp "$tmp/picture.psd" "$out/exif-thumb.psd"
