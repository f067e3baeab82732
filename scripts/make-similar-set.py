#!/usr/bin/env python3
"""Makes a near-duplicate picture set, the same on every run, from the
photographs Debian ships (python3-skimage's data, mate-backgrounds,
gnome-backgrounds), with ImageMagick.

Each original, brought to at most 1024 pixels on its long side, gets copies
resized to 50 %, 25 % and 200 %, recompressed as JPEG at qualities 90, 60
and 30, turned by 90, 180 and 270 degrees, mirrored both ways, cropped by 2
to 5 % and made 10 % brighter and darker. Other photographs and tiles cut
from the large ones are distractors. Pictures that are near-duplicates of one
another by origin (a stereo pair, light and dark versions of one background)
keep one member only, so that truth.tsv, which
names each file's origin and kind of copy, stays honest.

Usage: make-similar-set.py OUTPUT_DIR   (pictures in OUTPUT_DIR/pictures)
"""
import concurrent.futures
import os
import subprocess
import sys

MATE = "/usr/share/backgrounds/mate"
GNOME = "/usr/share/backgrounds/gnome"


def skimage_dir():
    try:
        import skimage
    except ImportError:
        return None
    return os.path.join(os.path.dirname(skimage.__file__), "data")


def sources():
    """(name, path) of every photograph used, left-out siblings excluded."""
    found = []
    ski = skimage_dir()
    # motorcycle_right is the other half of a stereo pair; the rest of the
    # data folder is drawings, masks and scans of text.
    for name in ["astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg", "hubble_deep_field.jpg",
                 "camera.png", "coins.png", "moon.png", "immunohistochemistry.png", "motorcycle_left.png",
                 "retina.jpg", "grass.png", "gravel.png", "brick.png", "logo.png", "cell.png"]:
        if ski and os.path.exists(os.path.join(ski, name)):
            found.append(("ski-" + os.path.splitext(name)[0], os.path.join(ski, name)))
    # MATE's nature folder holds its photographs; the abstract and desktop
    # folders hold drawings and smooth gradients, whose hashes say little.
    path = os.path.join(MATE, "nature")
    if os.path.isdir(path):
        for name in sorted(os.listdir(path)):
            found.append(("mate-" + os.path.splitext(name)[0], os.path.join(path, name)))
    # GNOME's backgrounds come as light and dark pairs: the light ones only;
    # vnc's first layer is one flat colour.
    if os.path.isdir(GNOME):
        for name in sorted(os.listdir(GNOME)):
            if name.endswith("-l.webp") and name != "vnc-l.webp":
                found.append(("gnome-" + name[:-len("-l.webp")], os.path.join(GNOME, name)))
    return found


def copies(index):
    """(kind, ImageMagick options, extension) of the copies of one original."""
    crop = 2 + index % 4
    keep = 100 - crop
    return [
        ("resize50", ["-resize", "50%"], "jpg"),
        ("resize25", ["-resize", "25%"], "jpg"),
        ("resize200", ["-resize", "200%"], "jpg"),
        ("jpeg90", ["-quality", "90"], "jpg"),
        ("jpeg60", ["-quality", "60"], "jpg"),
        ("jpeg30", ["-quality", "30"], "jpg"),
        ("rotate90", ["-rotate", "90"], "jpg"),
        ("rotate180", ["-rotate", "180"], "jpg"),
        ("rotate270", ["-rotate", "270"], "jpg"),
        ("mirror-h", ["-flop"], "jpg"),
        ("mirror-v", ["-flip"], "jpg"),
        ("crop", ["-gravity", "center", "-crop", f"{keep}%x{keep}%+0+0", "+repage"], "jpg"),
        ("bright+10", ["-modulate", "110"], "jpg"),
        ("bright-10", ["-modulate", "90"], "jpg"),
    ]


def convert(args):
    subprocess.run(["convert", *args], check=True)


def main():
    out = sys.argv[1]
    pictures = os.path.join(out, "pictures")
    os.makedirs(pictures, exist_ok=True)
    jobs = []
    truth = []
    for index, (name, path) in enumerate(sources()):
        # Every third photograph is a distractor without copies.
        original = os.path.join(pictures, name + ".png")
        first = [path + "[0]", "-strip", "-alpha", "remove", "-colorspace", "sRGB", "-resize", "1024x1024>"]
        if index % 3 == 2:
            truth.append((name + ".png", "-", "distractor"))
            jobs.append([first + [original]])
        else:
            truth.append((name + ".png", name, "original"))
            steps = [first + [original]]
            for kind, options, ext in copies(index):
                copy = f"{name}__{kind}.{ext}"
                quality = [] if kind.startswith("jpeg") else ["-quality", "95"]
                steps.append([original, *options, *quality, os.path.join(pictures, copy)])
                truth.append((copy, name, kind))
            jobs.append(steps)
        # Tiles cut apart from the large ones: four quarters, each its own
        # picture.
        if index % 4 == 0:
            for tile in range(4):
                tile_name = f"{name}__tile{tile}.jpg"
                corner = ["NorthWest", "NorthEast", "SouthWest", "SouthEast"][tile]
                jobs.append([[path + "[0]", "-strip", "-alpha", "remove", "-colorspace", "sRGB", "-gravity", corner,
                              "-crop", "50%x50%+0+0", "+repage", "-resize", "800x800>", "-quality", "92",
                              os.path.join(pictures, tile_name)]])
                truth.append((tile_name, "-", "tile"))

    def run(steps):
        for args in steps:
            convert(args)

    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        list(pool.map(run, jobs))
    with open(os.path.join(out, "truth.tsv"), "w") as f:
        f.write("file\torigin\tkind\n")
        for row in truth:
            f.write("\t".join(row) + "\n")
    print(f"{len(truth)} pictures in {pictures}", file=sys.stderr)


if __name__ == "__main__":
    main()
