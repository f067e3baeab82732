#!/bin/sh
# similar_scan over a small generated set of one kind. Images: three
# pictures, each with a copy resized to half and one recompressed as JPEG at
# quality 60. Audio: three 30-second synthesized pieces of music, each with
# an MP3 at 64 kbit/s and an Ogg Vorbis copy 6 dB quieter. Videos: the small
# set of make-video-set.sh, two 80-second clips of test sources, each with a
# poor x264 copy, one at half size and one with 5 s cut from the start. HEIC
# (an image scan): three pictures, each as PNG, JPEG, HEIC and HEIC turned a
# quarter, all at quality 90, and a byte copy of one HEIC. At level 3 every
# copy must stand in one group with its original and nothing else, and a
# second run over the unchanged files must decode none of them.
#
# Usage: similar-scan-check.sh SIMILAR_SCAN [image|audio|video|heic]
set -eu
scan=$1
kind=${2:-image}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/set" "$work/home"
seeds="1 2 3"
if [ "$kind" = video ]; then
    bash "$(dirname "$0")/make-video-set.sh" "$work/set" --small >/dev/null
    rm "$work/set/truth.tsv"
    seeds=""
fi
for seed in $seeds; do
    if [ "$kind" = audio ]; then
        # A seeded sequence of chords, one every 0.75 s.
        python3 - "$seed" >"$work/notes" <<'PY'
import random, sys
r = random.Random(int(sys.argv[1]))
for _ in range(40):
    root = r.randrange(0, 24)
    print(" ".join("pluck %%%d" % (root + step - 12) for step in (0, 4, 7)))
PY
        parts=""
        n=0
        while read -r chord; do
            n=$((n + 1))
            # shellcheck disable=SC2086
            sox -n -r 44100 -c 1 "$work/n$n.wav" synth 0.75 $chord gain -6
            parts="$parts $work/n$n.wav"
        done <"$work/notes"
        # shellcheck disable=SC2086
        sox $parts "$work/set/a$seed.wav"
        rm -f "$work"/n*.wav
        ffmpeg -nostdin -v error -i "$work/set/a$seed.wav" -c:a libmp3lame -b:a 64k "$work/set/a$seed-64k.mp3"
        ffmpeg -nostdin -v error -i "$work/set/a$seed.wav" -af volume=-6dB -c:a libvorbis -q:a 3 "$work/set/a$seed-quiet.ogg"
    elif [ "$kind" = heic ]; then
        convert -seed "$seed" -size 640x480 plasma:fractal -blur 0x2 "$work/set/p$seed.png"
        convert "$work/set/p$seed.png" -quality 90 "$work/set/p$seed.jpg"
        heif-enc -q 90 -o "$work/set/p$seed.heic" "$work/set/p$seed.png" >/dev/null
        convert "$work/set/p$seed.png" -rotate 90 "$work/turned.png"
        heif-enc -q 90 -o "$work/set/p$seed-turned.heic" "$work/turned.png" >/dev/null
    else
        convert -seed "$seed" -size 640x480 plasma:fractal -blur 0x2 "$work/set/p$seed.png"
        convert "$work/set/p$seed.png" -resize 50% "$work/set/p$seed-half.jpg"
        convert "$work/set/p$seed.png" -quality 60 "$work/set/p$seed-q60.jpg"
    fi
done
if [ "$kind" = heic ]; then
    cp "$work/set/p1.heic" "$work/set/p1-copy.heic"
fi

scanned=$kind
[ "$kind" = heic ] && scanned=image
run() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" "$scan" --kind "$scanned" --level 3 "$work/set" >"$work/groups" 2>"$work/figures"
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

figures=
if [ "$kind" = video ]; then
    expected="copies/t00-half.mp4 copies/t00-trim5.mp4 copies/t00-x264-poor.mp4 sources/t00.mp4
copies/t01-half.mp4 copies/t01-trim5.mp4 copies/t01-x264-poor.mp4 sources/t01.mp4"
    figures='^files=8 groups=2 duplicates=6 decoded=8 seconds='
elif [ "$kind" = heic ]; then
    expected="p1-copy.heic p1-turned.heic p1.heic p1.jpg p1.png
p2-turned.heic p2.heic p2.jpg p2.png
p3-turned.heic p3.heic p3.jpg p3.png"
    figures='^files=13 groups=3 duplicates=10 decoded=13 seconds='
elif [ "$kind" = audio ]; then
    expected="a1-64k.mp3 a1-quiet.ogg a1.wav
a2-64k.mp3 a2-quiet.ogg a2.wav
a3-64k.mp3 a3-quiet.ogg a3.wav"
else
    expected="p1-half.jpg p1-q60.jpg p1.png
p2-half.jpg p2-q60.jpg p2.png
p3-half.jpg p3-q60.jpg p3.png"
fi
figures=${figures:-'^files=9 groups=3 duplicates=6 decoded=9 seconds='}

run
found=$(groups)
if [ "$found" != "$expected" ]; then
    echo "$kind groups at level 3:" >&2
    echo "$found" >&2
    exit 1
fi
grep -q "$figures" "$work/figures" || { cat "$work/figures" >&2; exit 1; }
run
grep -q ' decoded=0 ' "$work/figures" || { echo "second run:" >&2; cat "$work/figures" >&2; exit 1; }
echo "similar_scan --kind $kind: copies grouped with their originals; second run decoded nothing"
