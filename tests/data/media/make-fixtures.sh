#!/bin/sh
# Makes the small media fixtures committed beside this script. Run it from
# anywhere with Debian's ffmpeg; the files change only when the script does.
# Large files (whole-resolution clips for the benchmarks) are made at run
# time by the tests and benchmarks that need them, never committed.
set -eu
cd "$(dirname "$0")"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
# Deterministic output: no encoder or muxer version tags.
bitexact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact"

# 20 frames of 32x24 at 10 frames/s with a tone: 2 s.
video="-f lavfi -i testsrc=size=32x24:rate=10:duration=2"
tone="-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2"
short_tone="-f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5"

ff $video $tone -c:v libx264 -preset ultrafast -g 5 -c:a aac -b:a 16k -shortest $bitexact clip.mp4
ff $video $tone -c:v libx264 -preset ultrafast -g 5 -c:a libvorbis -shortest $bitexact clip.mkv
ff $video $tone -c:v mpeg4 -q:v 10 -g 5 -c:a libmp3lame -b:a 8k -shortest $bitexact clip.avi
ff $tone -c:a libmp3lame -b:a 16k $bitexact tone.mp3
ff $short_tone -c:a flac $bitexact tone.flac
ff -f lavfi -i testsrc=size=32x24 -frames:v 1 $bitexact picture.png
# A raw H.264 stream: no container, no timestamps, no duration anywhere; a
# key frame every 7 frames, so the last one is not one.
ff $video -c:v libx264 -preset ultrafast -g 7 -bf 0 -f h264 $bitexact clip.h264

# Files that must not open.
: > empty.mp4
head -c 1500 clip.mp4 > truncated.mp4
printf 'This is a text file, not a video.\n' > text.mp4

# Media with what the metadata readers look for: a display matrix turning
# the frame a quarter clockwise (only a stream copy keeps the muxer's
# rotate tag, which it writes counter-clockwise), a position and a creation
# time, tags on audio.
ff -i clip.mp4 -an -c copy -metadata:s:v:0 rotate=270 $bitexact rotated.mp4
ff $video $tone -c:v libx264 -preset ultrafast -g 5 -c:a aac -b:a 16k -shortest \
   -metadata location="+48.8583+002.2945+035.000/" -metadata creation_time="2021-06-30T14:05:09.000000Z" \
   -metadata title="Tower" -metadata artist="Someone" -movflags +use_metadata_tags $bitexact located.mp4
ff $tone -c:a pcm_s16le $bitexact tone.wav
ff $tone -c:a libmp3lame -b:a 16k -metadata title="Song" -metadata artist="Band" -metadata album="Record" \
   -metadata genre="Jazz" -metadata track="3/12" -metadata date="2019" -id3v2_version 3 $bitexact tagged.mp3
ff $short_tone -c:a flac -metadata title="Flac song" -metadata TRACKNUMBER="7" -metadata DATE="1999-05-01" \
   $bitexact tagged.flac

# Pictures from ImageMagick, with EXIF from exiftool: every PNG colour
# type, JPEGs baseline, progressive, grey and CMYK, GIF, BMP and TIFF.
im() { convert -define png:exclude-chunks=date,time "$@"; }
pattern="-size 40x30 gradient:red-blue -depth 8"
im $pattern -strip -quality 80 photo.jpg
exiftool -q -overwrite_original -n -Orientation=6 -Make=Maker -Model="Model 7" photo.jpg
im $pattern -strip -interlace JPEG photo-progressive.jpg
im $pattern -strip -colorspace Gray photo-grey.jpg
im $pattern -strip -colorspace CMYK photo-cmyk.jpg
im $pattern -strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 png-grey.png
im $pattern -strip -define png:color-type=2 png-rgb.png
im -size 40x30 xc:red -fill blue -draw "rectangle 0,0 19,29" -strip -define png:color-type=3 png-palette.png
im $pattern -strip -colorspace Gray -alpha set -channel A -evaluate set 50% +channel -define png:color-type=4 png-grey-alpha.png
im $pattern -strip -alpha set -channel A -evaluate set 50% +channel -define png:color-type=6 png-rgba.png
im $pattern -strip -define png:bit-depth=16 -define png:color-type=2 png-rgb16.png
im $pattern -strip picture.gif
im $pattern -strip -type TrueColor BMP3:picture.bmp
im $pattern -strip -type Palette -colors 16 BMP3:picture8.bmp
im $pattern -strip -compress None picture.tif
exiftool -q -overwrite_original -n -Orientation=8 picture.tif

# Camera-like JPEGs in both EXIF byte orders: make, model, orientation,
# date, a west longitude, an altitude below sea level and a 160x120 IFD1
# thumbnail, as the directory reader's tests compare them with exiftool.
im -size 160x120 gradient:yellow-green -strip -quality 70 camera-thumb.tmp.jpg
for order in II MM; do
    im -size 320x240 gradient:red-blue -depth 8 -strip -quality 80 camera-$order.jpg
    exiftool -q -overwrite_original -n -ExifByteOrder=$order -Make=Maker -Model="Model 7" -Orientation=6 \
        -DateTimeOriginal="2024:05:06 07:08:09" -ExifImageWidth=320 -ExifImageHeight=240 \
        -GPSLatitude=48.856667 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=W \
        -GPSAltitude=123.4 -GPSAltitudeRef=1 "-ThumbnailImage<=camera-thumb.tmp.jpg" camera-$order.jpg
done
rm -f camera-thumb.tmp.jpg

# TIFFs for the picture classification: RGB in four strips (the last one
# shorter), JPEG-compressed with its tables stored apart, and planar.
im -size 40x30 gradient:red-blue -depth 8 -strip -compress None -define tiff:rows-per-strip=8 strips.tif
im -size 40x30 gradient:red-blue -depth 8 -strip -compress JPEG -define tiff:rows-per-strip=16 strips-jpeg.tif
im -size 40x30 gradient:red-blue -depth 8 -strip -compress None -interlace plane planar.tif
