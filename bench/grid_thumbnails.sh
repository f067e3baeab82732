#!/bin/sh
# The results grid's thumbnails over a generated set of pictures, at size
# steps 2 and 3 on a 3840 x 2160 view: a cold run (empty own cache and
# desktop cache), a warm run (the own cache the cold run left) and a run
# over a desktop cache filled from gdk-pixbuf-thumbnailer's output, beside
# gdk-pixbuf-thumbnailer and ImageMagick making the same thumbnails.
# The page cache is dropped before each cold run only with DROP_CACHES=1
# (as root), since that slows everything else on the machine.
# Usage: grid_thumbnails.sh BUILD_DIR WORK_DIR [COUNT [SOURCES]]
set -eu
build=$1
work=$2
count=${3:-10000}
sources=${4:-300}
here=$(dirname "$0")
driver="$build/bench/grid_thumbnails"
pictures="$work/pictures"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen:configfile=$work/screen.json}"

mkdir -p "$work"
cat > "$work/screen.json" <<'EOF'
{ "screens": [ { "name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160,
                 "logicalDpi": 96, "logicalDpiScaleFactor": 1.0, "dpr": 1 } ] }
EOF
[ -d "$pictures" ] || python3 "$here/grid_thumbnails_pictures.py" make "$pictures" "$count" "$sources" 67

drop() {
    if [ "${DROP_CACHES:-0}" = 1 ]; then
        sync && echo 3 > /proc/sys/vm/drop_caches && echo "page cache dropped"
    else
        echo "page cache not dropped"
    fi
}

rm -rf "$work/desktop"
python3 "$here/grid_thumbnails_pictures.py" desktop "$pictures" "$work/desktop"
python3 "$here/grid_thumbnails_pictures.py" convert "$pictures"

for step in 2 3; do
    rm -rf "$work/data" "$work/empty"
    mkdir -p "$work/data" "$work/empty"
    echo "== step $step, cold"
    drop
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/empty" "$driver" "$pictures" "$step"
    echo "== step $step, warm"
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/empty" "$driver" "$pictures" "$step"
    echo "== step $step, desktop cache"
    rm -rf "$work/data"
    mkdir -p "$work/data"
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/desktop" "$driver" "$pictures" "$step"
done
