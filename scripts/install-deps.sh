#!/bin/sh
# Installs the Debian packages that are missing.
#   install-deps.sh program: what building and running the program need
#   install-deps.sh tests:   that, and what the tests, their fixtures and the
#                            benchmarks need besides
# Idempotent and quiet when everything is already there.
# The icon theme and the Symbola font are what a Debian desktop brings: the
# window's pictures and its few symbols (the waiting hourglass, the failed
# mark) are drawn from them. 7zz packs the program's packages at build time
# and opens archives when a search reads them.
set -eu

PROGRAM_PACKAGES="
build-essential cmake ninja-build ccache lld pkg-config
qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins qt6-qpa-plugins
libqt6dbus6 libqt6network6
libjpeg62-turbo-dev libpng-dev zlib1g-dev libxxhash-dev libpcre2-dev libsmbclient-dev
libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
libavformat59 libavcodec59 libavutil57 libswscale6 libswresample4
libheif-dev libheif1
libssl3 gstreamer1.0-plugins-good gstreamer1.0-libav 7zip
adwaita-icon-theme fonts-symbola
"

TEST_PACKAGES="
clang libclang-rt-14-dev
git iproute2 libqt6test6 dbus-daemon dbus-bin
libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev libjpeg-turbo-progs
ffmpeg imagemagick sox espeak-ng libchromaprint-tools sound-theme-freedesktop libimage-exiftool-perl libheif-examples libgdk-pixbuf2.0-bin python3 python3-numpy python3-scipy python3-pywt xvfb xxhash dosfstools unzip file desktop-file-utils
jdupes rmlint time rename
python3-mutagen flac vorbis-tools opus-tools wavpack musepack-tools locales
tidy python3-html5lib libxml2-utils
mate-backgrounds gnome-backgrounds python3-skimage findimagedupes
openbox xdotool libxcb1-dev
"

case "${1:-tests}" in
program) PACKAGES="$PROGRAM_PACKAGES" ;;
tests) PACKAGES="$PROGRAM_PACKAGES $TEST_PACKAGES" ;;
*) echo "usage: $0 program|tests" >&2; exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $p"
done

[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
