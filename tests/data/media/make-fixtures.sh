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
