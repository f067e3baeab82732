#!/bin/sh
# Makes the full-screen viewer's files in a folder, with ImageMagick,
# exiftool, heif-enc, ffmpeg and metaflac:
#
#   make-viewer-fixtures.sh <folder> [small|large]
#
# small (the tests): a JPEG stored sideways with orientation 6, a PNG with
# alpha, a HEIC, a WebP, a 24 MP JPEG and the same turned by orientation 6, an MP4 without a thumbnail, MP3 and FLAC
# files with covers, and files no decoder takes: a truncated JPEG, an empty
# JPEG, and an MP4 that is no video. Beside them, ImageMagick's own reading
# of the pictures, upright: ref-<name>.png.
#
# large (the benchmark): 24 MP JPEGs, some sideways (orientation 6), one
# with a large embedded preview, a 24 MP HEIC, PNG and WebP, the same
# video, MP3 and FLAC.
set -eu
OUT="$1"
SET="${2:-small}"
mkdir -p "$OUT"
cd "$OUT"

# A picture with detail in every corner, so a wrong turn or scale shows:
# a plasma for small pictures; large ones (a plasma takes minutes there) a
# gradient of the seed's colours.
scene() { # scene <width> <height> <seed> <file>
    if [ "$1" -le 1000 ]; then
        background="plasma:fractal"
    else
        background="gradient:rgb($(($3 * 40 % 256)),90,200)-rgb(250,$(($3 * 70 % 256)),40)"
    fi
    convert -seed "$3" -size "$1x$2" "$background" \
        -fill red -draw "rectangle 0,0 $(($1 / 5)),$(($2 / 5))" \
        -fill yellow -draw "circle $(($1 * 3 / 4)),$(($2 * 3 / 4)) $(($1 * 3 / 4)),$(($2 * 9 / 10))" \
        -fill black -draw "rectangle $(($1 / 2)),$(($2 / 10)) $(($1 / 2 + $1 / 50)),$(($2 * 9 / 10))" "$4"
}

media() {
    ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=2" -pix_fmt yuv420p clip.mp4
    head -c 20000 /dev/urandom > noise.bin
    { printf 'not a video at all'; cat noise.bin; } > broken.mp4
    rm -f noise.bin
    convert -size 300x300 gradient:blue-orange cover300.jpg
    convert -size 200x150 gradient:green-white cover200.png
    ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=1" -i cover300.jpg -map 0 -map 1 \
        -c:a libmp3lame -c:v copy -id3v2_version 3 -metadata:s:v title="Cover" \
        -metadata:s:v comment="Cover (front)" cover.mp3
    ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=1" cover.flac
    metaflac --import-picture-from=cover200.png cover.flac
    rm -f cover300.jpg cover200.png
}

if [ "$SET" = small ]; then
    scene 640 480 7 stored.png
    convert stored.png -quality 92 turned6.jpg
    exiftool -q -overwrite_original -Orientation=6 -n turned6.jpg
    convert turned6.jpg -auto-orient ref-turned6.png
    convert -size 320x240 xc:none -fill "rgba(0,128,255,0.6)" -draw "circle 160,120 160,20" \
        -fill "rgba(255,0,0,1)" -draw "rectangle 10,10 80,60" alpha.png
    cp alpha.png ref-alpha.png
    heif-enc -q 90 stored.png -o picture.heic > /dev/null
    convert picture.heic ref-picture.png
    convert stored.png -quality 90 picture.webp
    convert picture.webp ref-picturewebp.png
    scene 6000 4000 11 big.jpg
    convert big.jpg -auto-orient -resize 1920x1080 ref-big.png
    cp big.jpg turnedbig.jpg
    exiftool -q -overwrite_original -Orientation=6 -n turnedbig.jpg
    convert turnedbig.jpg -auto-orient -resize 1920x1080 ref-turnedbig.png
    # At full size, as a zoom past the screen shows it.
    convert turnedbig.jpg -auto-orient ref-turnedbig-full.png
    rm -f stored.png
    head -c 3000 turned6.jpg > truncated.jpg
    : > empty.jpg
    media
else
    for i in 1 2 3 4 5; do
        scene 6000 4000 "$i" "photo$i.jpg"
    done
    exiftool -q -overwrite_original -Orientation=6 -n photo2.jpg photo5.jpg
    # A camera file's large preview in its EXIF block.
    convert photo3.jpg -resize 1920x1280 -quality 80 preview.jpg
    exiftool -q -overwrite_original "-PreviewImage<=preview.jpg" photo3.jpg
    scene 6000 4000 6 photo.png
    heif-enc -q 80 photo.png -o photo.heic > /dev/null
    convert photo.png -quality 80 photo.webp
    rm -f preview.jpg
    media
fi
