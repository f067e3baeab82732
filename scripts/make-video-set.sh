#!/usr/bin/env bash
# Makes a set of videos for judging the similar-videos search: distinct
# source clips and copies of each one as a user's collection would hold them.
# The same command always makes the same files.
#
#   scripts/make-video-set.sh OUTPUT_FOLDER [--small | --sources N]
#
# Sources (low resolution, 20 to 130 s): pan-and-zoom clips of the
# photographs of the Debian package mate-backgrounds, and clips of ffmpeg's
# seeded test sources, several segments each so that no clip is a still
# picture. Copies of each source: x264 at two qualities, MPEG-4 Part 2, VP9,
# half and double size, 5 and 15 s cut from the start, letterboxed and
# pillarboxed. A mirrored copy is a distractor: no copy kind mirrors, so it
# must stay out of its source's group.
#
# OUTPUT_FOLDER/truth.tsv lists every file with the source it belongs to
# (a mirrored copy belongs to none: "-") and its kind.
#
# --small: two test-source clips of 80 s with three copies each, for the
# tests: long enough that cutting 5 s keeps the duration ratio (75/80) that
# levels 0 to 4 ask of a pair when durations are compared, and tiny (96x64,
# 10 frames a second, fast encoder settings) so that the set takes seconds.
# --sources N: the whole set with only the first N photographs and N test
# sources, when the whole set would take too long.
set -euo pipefail

out=${1:?output folder}
small=0
limit=0
case ${2:-} in
--small) small=1 ;;
--sources) limit=${3:?number of sources of each kind} ;;
"") ;;
*) echo "unknown option $2" >&2; exit 1 ;;
esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
truth="$out/truth.tsv"
printf 'file\tsource\tkind\n' >"$truth"

width=320
height=240
fps=25
preset=medium
poor_preset=fast
if ((small)); then
    width=96
    height=64
    fps=10
    preset=ultrafast
    poor_preset=ultrafast
fi
# No encoder version or date in the files: the same bytes on every run.
exact=(-hide_banner -loglevel error -y)
venc=(-map_metadata -1 -fflags +bitexact -flags:v +bitexact -threads 1)

# A duration of 20 to 130 s for source n, the same on every run.
duration_of() {
    local n=$1
    if ((small)); then echo 80; else echo $((20 + (n * 37 + 11) % 111)); fi
}

# Source n from a photograph: zoom in and out while the view pans across.
make_photo_source() {
    local n=$1 photo=$2 target=$3
    local seconds frames
    seconds=$(duration_of "$n")
    frames=$((seconds * fps))
    local zoom="z='1.2+0.2*sin(on/(37+$n))'"
    local pan="x='(iw-iw/zoom)*(0.5+0.45*sin(on/(53+$n)))':y='(ih-ih/zoom)*(0.5+0.45*cos(on/(71+$n)))'"
    ffmpeg "${exact[@]}" -loop 1 -framerate "$fps" -t "$seconds" -i "$photo" \
        -vf "scale=1280:-2,setsar=1,zoompan=$zoom:$pan:d=1:s=${width}x${height}:fps=$fps,format=yuv420p" \
        -frames:v "$frames" "${venc[@]}" -c:v libx264 -crf 16 -preset "$preset" "$target"
}

# Source n from test sources: segments of seeded generators, one after the
# other. Only generators whose pictures follow their seed are used: the
# others (test patterns, fractals) show the same pictures in every source.
make_test_source() {
    local n=$1 target=$2
    local seconds segments part inputs="" filters="" i
    seconds=$(duration_of "$n")
    segments=$((2 + n % 3))
    part=$(((seconds + segments - 1) / segments))
    local kinds=(
        "life=s=${width}x${height}:r=$fps:seed=SEED:ratio=0.2:mold=10:life_color=#00ff88:death_color=#aa0000"
        "cellauto=s=${width}x${height}:r=$fps:seed=SEED:rule=RULE:scroll=1"
    )
    for ((i = 0; i < segments; i++)); do
        local k=$(((n + i) % ${#kinds[@]}))
        local lavfi_source=${kinds[$k]}
        lavfi_source=${lavfi_source//SEED/$((1000 * n + i + 1))}
        lavfi_source=${lavfi_source//RULE/$((30 + (n * 11 + i * 17) % 90))}
        inputs+=" -f lavfi -t $part -i $lavfi_source"
        filters+="[$i:v]format=yuv420p,setsar=1[s$i];"
    done
    for ((i = 0; i < segments; i++)); do filters+="[s$i]"; done
    filters+="concat=n=$segments:v=1:a=0[v]"
    # shellcheck disable=SC2086
    ffmpeg "${exact[@]}" $inputs -filter_complex "$filters" -map '[v]' -t "$seconds" \
        "${venc[@]}" -c:v libx264 -crf 16 -preset "$preset" "$target"
}

# One copy of `source` of the given kind; its file name ends in the kind.
make_copy() {
    local source=$1 id=$2 kind=$3
    local base="$out/copies/$id-$kind" belongs=$id
    local x264=(-c:v libx264 -crf 23 -preset "$preset")
    case $kind in
    x264-good) ffmpeg "${exact[@]}" -i "$source" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    x264-poor) ffmpeg "${exact[@]}" -i "$source" "${venc[@]}" -c:v libx264 -crf 38 -preset "$poor_preset" "$base.mp4" ;;
    mpeg4) ffmpeg "${exact[@]}" -i "$source" "${venc[@]}" -c:v mpeg4 -q:v 8 "$base.avi" ;;
    vp9) ffmpeg "${exact[@]}" -i "$source" "${venc[@]}" -c:v libvpx-vp9 -crf 40 -b:v 0 -deadline good -cpu-used 4 \
        -row-mt 0 "$base.webm" ;;
    half) ffmpeg "${exact[@]}" -i "$source" -vf "scale=iw/2:ih/2" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    double) ffmpeg "${exact[@]}" -i "$source" -vf "scale=iw*2:ih*2" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    trim5) ffmpeg "${exact[@]}" -ss 5 -i "$source" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    trim15) ffmpeg "${exact[@]}" -ss 15 -i "$source" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    letterbox) ffmpeg "${exact[@]}" -i "$source" \
        -vf "scale=iw:ih*3/4,pad=iw:ih*4/3:0:(oh-ih)/2:black,setsar=1" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    pillarbox) ffmpeg "${exact[@]}" -i "$source" \
        -vf "scale=iw*3/4:ih,pad=iw*4/3:ih:(ow-iw)/2:0:black,setsar=1" "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    mirror) belongs=-
        ffmpeg "${exact[@]}" -i "$source" -vf hflip "${venc[@]}" "${x264[@]}" "$base.mp4" ;;
    *) echo "unknown copy kind $kind" >&2; return 1 ;;
    esac
    local made
    made=$(ls "$base".*)
    printf '%s\t%s\t%s\n' "${made#"$out"/}" "$belongs" "$kind" >>"$truth"
}

mkdir -p "$out/sources" "$out/copies"

photos=()
if dpkg -L mate-backgrounds >/dev/null 2>&1; then
    mapfile -t photos < <(dpkg -L mate-backgrounds | grep -E '/nature/[^/]+\.jpg$' | sort)
fi
if ((${#photos[@]} == 0 && !small)); then
    echo "the photographs of mate-backgrounds are missing (apt-get install mate-backgrounds)" >&2
    exit 1
fi

if ((small)); then
    photo_count=0
    test_count=2
    kinds=(x264-poor half trim5)
else
    photo_count=${#photos[@]}
    test_count=12
    kinds=(x264-good x264-poor mpeg4 vp9 half double trim5 trim15 letterbox pillarbox mirror)
    if ((limit > 0)); then
        photo_count=$((limit < photo_count ? limit : photo_count))
        test_count=$((limit < test_count ? limit : test_count))
    fi
fi

n=0
sources=()
for ((i = 0; i < photo_count; i++)); do
    id=$(printf 'p%02d' "$i")
    make_photo_source "$n" "${photos[$i]}" "$out/sources/$id.mp4"
    sources+=("$id")
    n=$((n + 1))
done
for ((i = 0; i < test_count; i++)); do
    id=$(printf 't%02d' "$i")
    make_test_source "$n" "$out/sources/$id.mp4"
    sources+=("$id")
    n=$((n + 1))
done

for id in "${sources[@]}"; do
    printf 'sources/%s.mp4\t%s\tsource\n' "$id" "$id" >>"$truth"
    for kind in "${kinds[@]}"; do
        make_copy "$out/sources/$id.mp4" "$id" "$kind"
    done
done
echo "made ${#sources[@]} sources and their copies in $out"
