#!/bin/sh
# Makes the files grid_properties walks and runs it: a few hundred sources
# made with ImageMagick, exiftool and ffmpeg (camera-like JPEGs with date,
# model, serial number, exposure, ISO, F-number, focal length, position,
# rating and orientation; MP4 and MKV with a creation time and a location;
# MP3, FLAC and M4A with tags), copied to COUNT files. The choices follow
# a fixed seed, so every run makes the same files. The camera's serial
# number, rating and altitude go where the program's EXIF reader looks:
# IFD0's CameraSerialNumber and Rating, and an altitude beside the position,
# without which it keeps no position.
#
# Usage: grid_properties.sh BUILD_DIR WORK_DIR [COUNT] [SOURCES]
set -eu
build=$1
work=$2
count=${3:-10000}
sources=${4:-300}
mkdir -p "$work/src" "$work/files"
python3 - "$work/src" "$sources" <<'PY'
import os, random, subprocess, sys
out, n = sys.argv[1], int(sys.argv[2])
rng = random.Random(69)
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
for i in range(n):
    kind = i % 8
    if kind < 3:
        path = f"{out}/p{i:04d}.jpg"
        if os.path.exists(path):
            continue
        w, h = rng.choice([(640, 480), (800, 600), (1024, 768)])
        subprocess.run(["convert", "-size", f"{w}x{h}", f"plasma:fractal", "-seed", str(i), path], **quiet)
        lat, lon = rng.uniform(-80, 80), rng.uniform(-179, 179)
        subprocess.run(["exiftool", "-q", "-overwrite_original",
                        f"-DateTimeOriginal=20{rng.randint(10, 23)}:0{rng.randint(1, 9)}:1{rng.randint(0, 9)} 1{rng.randint(0, 9)}:2{rng.randint(0, 9)}:3{rng.randint(0, 9)}",
                        f"-Model=Camera {rng.randint(1, 9)}", f"-IFD0:CameraSerialNumber={rng.randint(100000, 999999)}",
                        f"-ExposureTime=1/{rng.choice([60, 125, 250, 500])}", f"-ISO={rng.choice([100, 200, 400, 800])}",
                        f"-FNumber={rng.choice([1.8, 2.8, 4, 5.6])}", f"-FocalLength={rng.choice([24, 35, 50, 85])}",
                        f"-GPSLatitude={abs(lat)}", f"-GPSLatitudeRef={'N' if lat >= 0 else 'S'}",
                        f"-GPSLongitude={abs(lon)}", f"-GPSLongitudeRef={'E' if lon >= 0 else 'W'}",
                        f"-GPSAltitude={rng.randint(0, 2000)}", f"-IFD0:Rating={rng.randint(0, 5)}", f"-Orientation#={rng.choice([1, 3, 6, 8])}", path], **quiet)
    elif kind < 5:
        ext = "mp4" if kind == 3 else "mkv"
        path = f"{out}/v{i:04d}.{ext}"
        if os.path.exists(path):
            continue
        lat, lon = rng.uniform(-80, 80), rng.uniform(-179, 179)
        subprocess.run(["ffmpeg", "-y", "-f", "lavfi", "-i", f"testsrc=duration=2:size=320x240:rate={rng.choice([25, 30])}",
                        "-metadata", f"creation_time=20{rng.randint(10, 23)}-0{rng.randint(1, 9)}-1{rng.randint(0, 9)}T10:20:30Z",
                        "-metadata", f"location={lat:+08.4f}{lon:+09.4f}/", "-pix_fmt", "yuv420p", path], **quiet)
    else:
        ext = ["mp3", "flac", "m4a"][kind - 5]
        path = f"{out}/a{i:04d}.{ext}"
        if os.path.exists(path):
            continue
        subprocess.run(["ffmpeg", "-y", "-f", "lavfi", "-i", f"sine=frequency={rng.randint(200, 900)}:duration=2",
                        "-metadata", f"title=Song {i}", "-metadata", f"artist=Artist {rng.randint(1, 20)}",
                        "-metadata", f"album=Album {rng.randint(1, 10)}", "-metadata", "genre=Test",
                        "-metadata", f"comment=seed {i}", "-metadata", f"track={rng.randint(1, 12)}",
                        "-metadata", f"date={rng.randint(1970, 2023)}", path], **quiet)
PY
# Copies in groups of 5 of one kind, so that each group is five files of the
# same pool.
python3 - "$work/src" "$work/files" "$count" <<'PY'
import os, shutil, sys
src, dst, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = sorted(os.listdir(src))
for f in os.listdir(dst):
    os.remove(os.path.join(dst, f))
for i in range(count):
    name = names[(i // 5) % len(names)]
    stem, ext = os.path.splitext(name)
    shutil.copyfile(os.path.join(src, name), os.path.join(dst, f"{stem}_{i:05d}{ext}"))
PY
"$build/bench/grid_properties" "$work/files" 200
