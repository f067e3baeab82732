#!/bin/sh
# The reference for bench_video_pass: ffmpeg decoding the sampling windows
# of a clip on one thread and converting one frame per step to full-size
# BGR24, as the frame pass hands frames to the hasher.
# Usage: video_pass_reference.sh CLIP BEGIN_MS LENGTH_MS STEP_MS [BEGIN_MS LENGTH_MS STEP_MS]
set -eu
clip=$1
shift
while [ $# -ge 3 ]; do
    begin=$(echo "$1" | awk '{ printf "%.3f", $1 / 1000 }')
    length=$(echo "$2" | awk '{ printf "%.3f", $1 / 1000 }')
    rate=$(echo "$3" | awk '{ printf "%.6f", 1000 / $1 }')
    ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -ss "$begin" -t "$length" -i "$clip" \
        -vf "fps=$rate,format=bgr24" -f rawvideo -y /dev/null
    shift 3
done
