#!/bin/sh
# Makes the small videos that the video processing tests sample: a moving
# pattern at 64x48 and 2 frames/s, one sampling window long, in H.264 and
# MPEG-4, and the clips that try the special paths. Run it from anywhere
# with Debian's ffmpeg. The 600 s clips (two windows) are made the same way
# by the tests when they run, the 1080p clips by the benchmark: too large
# to commit.
set -eu
cd "$(dirname "$0")"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
bitexact="-threads 1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact"
pattern() { echo "-f lavfi -i testsrc2=size=64x48:rate=2:duration=$1"; }

# A key frame every second: seeking lands about where it was asked to.
for seconds in 60 130; do
    ff $(pattern $seconds) -c:v libx264 -preset medium -crf 45 -g 2 $bitexact video-$seconds.mp4
    ff $(pattern $seconds) -c:v mpeg4 -q:v 31 -g 2 $bitexact video-$seconds-mpeg4.mp4
done
# Key frames 10 s apart: a long video sampled by seeking gets key frames only.
ff $(pattern 130) -c:v libx264 -preset medium -crf 45 -g 20 -keyint_min 20 -sc_threshold 0 $bitexact video-keyframes10s.mp4
ff -f lavfi -i color=black:size=64x48:rate=2:duration=20 -c:v libx264 -preset medium -crf 45 -g 2 $bitexact video-black.mp4
# With B-frames these containers leave decoding timestamps out: AVI on the
# frames that are shown out of order, Matroska on the first packets.
ff -f lavfi -i testsrc2=size=64x48:rate=10:duration=6 -c:v libx264 -preset medium -crf 40 -bf 3 -g 10 $bitexact video-nodts.mkv
ff -f lavfi -i testsrc2=size=64x48:rate=10:duration=6 -c:v mpeg4 -bf 2 -q:v 20 -g 10 $bitexact video-nodts.avi
