#!/bin/sh
# Minutes of sound fingerprinted per second over the files of a folder
# (make-audio-set.py's, say): similar_scan --kind audio with a cold cache, on
# one thread and on all, beside fpcalc and an ffmpeg decoding to null over
# the same 15 seconds of each file, one file after another.
#
# Usage: audio-speed.sh SIMILAR_SCAN FOLDER
set -eu
scan=$1
folder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=$(find "$folder" -type f \( -name '*.wav' -o -name '*.mp3' -o -name '*.ogg' -o -name '*.flac' \) | sort)
count=$(echo "$files" | wc -l)
minutes=$(echo "$count * 15 / 60" | bc -l)

now() { date +%s.%N; }
rate() { echo "scale=1; $minutes / ($2 - $1)" | bc -l; }

for threads in 1 0; do
    rm -rf "$work/home"
    mkdir -p "$work/home"
    set -- --kind audio --level 3
    [ "$threads" -gt 0 ] && set -- "$@" --threads "$threads"
    start=$(now)
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" "$scan" "$@" "$folder" >/dev/null 2>"$work/figures"
    end=$(now)
    label=$([ "$threads" -gt 0 ] && echo "1 thread" || echo "all threads")
    echo "similar_scan ($label): $(rate "$start" "$end") audio minutes/s; $(tail -1 "$work/figures")"
done

start=$(now)
echo "$files" | while read -r f; do fpcalc -raw -length 15 "$f" >/dev/null 2>&1 || true; done
end=$(now)
echo "fpcalc -length 15 (1 thread): $(rate "$start" "$end") audio minutes/s"

start=$(now)
echo "$files" | while read -r f; do ffmpeg -nostdin -v quiet -t 15 -i "$f" -f null - || true; done
end=$(now)
echo "ffmpeg -t 15 to null (1 thread): $(rate "$start" "$end") audio minutes/s"
echo "($count files, $(printf '%.1f' "$minutes") minutes of sound)"
