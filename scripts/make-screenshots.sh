#!/bin/sh
# Makes README's pictures of the window: the program given (a Release build)
# is started on an X server of its own with a window manager, as a user
# meets it, over a folder of photographs and their copies; the search page,
# the results and the selection's menu are taken at 1366x768.
# Usage: make-screenshots.sh PROGRAM [OUTPUT_DIR]   (default: docs/)
# Needs: Xvfb, openbox, xdotool, ImageMagick (the tests' packages).
set -eu
program=$(realpath "$1")
out=${2:-$(dirname "$0")/../docs}
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
display=:$((90 + $$ % 9))
app= wm= x=
trap 'kill $app $wm $x 2>/dev/null || true; sleep 1; rm -rf "$work"' EXIT

# The photographs: a few wallpapers of the system (or drawn clouds where
# none is installed), a backup with two exact copies, a smaller copy and
# one saved again as PNG.
pics=$work/home/Pictures
mkdir -p "$pics/Holidays" "$pics/Backup"
n=0
for f in /usr/share/backgrounds/mate/nature/Garden.jpg /usr/share/backgrounds/mate/nature/Dune.jpg \
         /usr/share/backgrounds/mate/nature/Wood.jpg /usr/share/backgrounds/mate/nature/Storm.jpg \
         /usr/share/backgrounds/mate/nature/TwoWings.jpg; do
    n=$((n + 1))
    if [ -f "$f" ]; then
        convert "$f" -resize 1600x "$pics/Holidays/photo_$n.jpg"
    else
        convert -seed $n -size 1600x1000 plasma:fractal -blur 0x2 "$pics/Holidays/photo_$n.jpg"
    fi
done
cp "$pics/Holidays/photo_1.jpg" "$pics/Backup/photo_1.jpg"
cp "$pics/Holidays/photo_2.jpg" "$pics/Backup/IMG_0002.jpg"
convert "$pics/Holidays/photo_3.jpg" -resize 50% "$pics/Backup/photo_3_small.jpg"
convert "$pics/Holidays/photo_4.jpg" "$pics/Backup/photo_4.png"

Xvfb $display -screen 0 1366x768x24 >/dev/null 2>&1 &
x=$!
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
cd "$work"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
XDG_CACHE_HOME=$work/home/.cache "$program" >/dev/null 2>&1 &
app=$!

# shot NAME: the whole screen, as the user sees it.
shot() {
    sleep 2
    import -window root "$out/$1.png"
}
window=$(xdotool search --sync --name "^Zentrovo" | head -1)
sleep 3
xdotool windowmove "$window" 0 0 windowsize "$window" 1366 740
sleep 2
window=$(xdotool search --onlyvisible --name "^Zentrovo" | head -1)
xdotool windowmove "$window" 0 0 windowsize "$window" 1366 740
sleep 2

# The search page: similar media, Quick access > Pictures ticked.
xdotool mousemove 497 234 click 1          # open Quick access
sleep 1
xdotool mousemove 554 278 click 1          # tick Pictures
sleep 0.5
xdotool mousemove 512 278 click 1          # and show its folders
xdotool mousemove 1000 500
shot search-page

# The results, once the tips shown after a first search are closed.
xdotool mousemove 254 552 click 1          # Start
sleep 10
xdotool mousemove 404 486 click 1          # the tips' OK
xdotool mousemove 1000 600
shot results-grid

# Two copies selected and the selection's menu open.
xdotool mousemove 610 270 click 1
xdotool keydown ctrl mousemove 610 465 click 1 keyup ctrl
xdotool mousemove 610 465 click 3
sleep 1
xdotool mousemove 665 273
shot selection-menu
echo "Pictures written to $out"
