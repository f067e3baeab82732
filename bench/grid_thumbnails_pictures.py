#!/usr/bin/env python3
"""The pictures and reference figures of grid_thumbnails.

make FOLDER COUNT SOURCES SEED
    A seeded set of COUNT pictures, copies of SOURCES made with ImageMagick,
    heif-enc and exiftool: JPEGs up to 24 MP, some turned by an orientation
    tag or carrying a preview, PNGs with alpha, HEIC.
desktop FOLDER CACHE_HOME
    gdk-pixbuf-thumbnailer's 256-pixel thumbnail of every picture, one
    process per file as a desktop runs it, stored in CACHE_HOME's desktop
    thumbnail cache with Thumb::URI and Thumb::MTime added; prints its rate.
convert FOLDER
    ImageMagick's `convert -thumbnail 256x256` of every picture; prints its rate.
Files a tool cannot read are left out of its figure.
"""

import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_source(rng, work, index):
    kind = rng.choices(["jpeg", "jpeg-big", "png", "heic"], weights=[60, 10, 15, 15])[0]
    base = os.path.join(work, "s%03d" % index)
    if kind == "jpeg-big":
        width, height = 6000, 4000
    elif kind == "heic":
        width, height = rng.choice([(1920, 1080), (3024, 4032), (1600, 1200)])
    else:
        width, height = rng.choice([(640, 480), (1600, 1200), (3000, 2000), (2448, 3264), (4000, 3000)])
    # A plasma made small and enlarged: picture-like content at little cost.
    content = ["-size", "%dx%d" % (max(64, width // 16), max(64, height // 16)), "-seed", str(rng.randrange(1 << 30)),
               "plasma:fractal", "-resize", "%dx%d!" % (width, height)]
    if kind == "png":
        path = base + ".png"
        run("convert", *content, "(", "-size", "%dx%d" % (width, height), "radial-gradient:white-black", ")",
            "-alpha", "off", "-compose", "CopyOpacity", "-composite", path)
        return path
    if kind == "heic":
        png = base + "-src.png"
        run("convert", *content, png)
        path = base + ".heic"
        run("heif-enc", "-q", "60", png, "-o", path)
        os.remove(png)
        return path
    path = base + ".jpg"
    run("convert", *content, "-quality", "88", path)
    extra = rng.random()
    if extra < 0.2:
        run("exiftool", "-q", "-overwrite_original", "-Orientation#=%d" % rng.choice([3, 6, 8]), path)
    elif extra < 0.35:
        preview = base + "-preview.jpg"
        run("convert", path, "-thumbnail", "160x120", preview)
        run("exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + preview, path)
        os.remove(preview)
    return path


def make(folder, count, sources, seed):
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        made = [make_source(rng, work, i) for i in range(sources)]
        for i in range(count):
            source = rng.choice(made)
            shutil.copyfile(source, os.path.join(folder, "p%05d%s" % (i, os.path.splitext(source)[1])))
    print("%d pictures from %d sources in %s" % (count, sources, folder))


def pictures(folder):
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))]


def png_with_text(data, texts):
    """The PNG with tEXt chunks added after its header chunk."""
    end_of_header = 8 + 8 + 13 + 4
    chunks = b""
    for key, value in texts:
        body = b"tEXt" + key + b"\0" + value
        chunks += struct.pack(">I", len(body) - 4) + body + struct.pack(">I", zlib.crc32(body))
    return data[:end_of_header] + chunks + data[end_of_header:]


def timed_tool(folder, command):
    """Runs command(path, out) per file; (files made, seconds spent on them)."""
    made = 0
    spent = 0.0
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "thumb.png")
        for path in pictures(folder):
            start = time.perf_counter()
            result = subprocess.run(command(path, out), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            if result.returncode == 0 and os.path.exists(out):
                made += 1
                spent += elapsed
                yield path, out
            if os.path.exists(out):
                os.remove(out)
        timed_tool.last = (made, spent)


def report(name, folder):
    made, spent = timed_tool.last
    total = len(os.listdir(folder))
    print("%s: %d of %d files in %.2f s: %.1f thumbnails per second" % (name, made, total, spent, made / spent))


def desktop(folder, cache_home):
    target = os.path.join(cache_home, "thumbnails", "large")
    os.makedirs(target, exist_ok=True)
    for path, out in timed_tool(folder, lambda path, out: ["gdk-pixbuf-thumbnailer", "-s", "256", path, out]):
        absolute = os.path.abspath(path).encode()
        uri = b"file://" + urllib.parse.quote_from_bytes(absolute, safe="/").encode()
        mtime = str(int(os.stat(path).st_mtime)).encode()
        with open(out, "rb") as f:
            data = png_with_text(f.read(), [(b"Thumb::URI", uri), (b"Thumb::MTime", mtime)])
        with open(os.path.join(target, hashlib.md5(uri).hexdigest() + ".png"), "wb") as f:
            f.write(data)
    report("gdk-pixbuf-thumbnailer", folder)


def convert(folder):
    for _ in timed_tool(folder, lambda path, out: ["convert", path, "-thumbnail", "256x256", out]):
        pass
    report("convert -thumbnail 256x256", folder)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif mode == "desktop":
        desktop(sys.argv[2], sys.argv[3])
    elif mode == "convert":
        convert(sys.argv[2])
    else:
        sys.exit(__doc__)
