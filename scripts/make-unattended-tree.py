#!/usr/bin/env python3
"""A small tree for whole runs of the identical-files search, the same bytes,
names and times for the same seed.

It holds identical files in several folders, files equal but for their last
byte, files of one size whose bytes differ, unique files, two empty files, a
hard link (in a group whose newest file is another one, so that the newest
file of every group is one file) and a symbolic link to a unique file. Names
hold a comma, a double quote, a newline, a TAB and bytes that are not UTF-8.
Every file has a modification time of its own, one minute apart, in the
order the files are made; the hard link shares its file's.

Usage: scripts/make-unattended-tree.py [--seed N] DEST
DEST must not exist yet (it is made).
"""

import argparse
import os
import random
import sys

# A fixed day, so that the exported dates do not follow the clock.
BASE_TIME_NS = 1_700_000_000 * 1_000_000_000
STEP_NS = 60 * 1_000_000_000


class Tree:
    def __init__(self, dest, seed):
        self.rng = random.Random(seed)
        self.root = os.fsencode(dest)
        self.made = 0

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, folder, name, data):
        path = os.path.join(self.folder(folder), name)
        with open(path, "xb") as out:
            out.write(data)
        self.made += 1
        stamp = BASE_TIME_NS + self.made * STEP_NS
        os.utime(path, ns=(stamp, stamp))
        return path

    def data(self, size):
        return self.rng.randbytes(size)


def build(dest, seed):
    tree = Tree(dest, seed)
    os.makedirs(tree.root)

    # Three copies of a small file, one of them named with a comma.
    small = tree.data(3000)
    tree.write(b"alpha", b"photo.jpg", small)
    tree.write(b"beta", b"photo copy.jpg", small)
    tree.write(b"gamma", b"with,comma.jpg", small)

    # A file larger than the first hashed block, a copy named with a double
    # quote, and a hard link to that copy; the first file is made last, so it
    # is the newest and the linked pair, which shares one time, is not.
    large = tree.data(70000)
    copy = tree.write(b"beta", b'say "cheese".bin', large)
    os.link(copy, os.path.join(tree.root, b"gamma", b"hard link.bin"))
    tree.write(b"alpha", b"large.bin", large)

    # One content under a name with a newline and under one that is not UTF-8.
    text = tree.data(1500)
    tree.write(b"alpha", b"two\nlines.txt", text)
    tree.write(b"gamma", b"caf\xe9 \xff.txt", text)

    # A pair of copies, and a third file equal to them but for its last byte.
    tail = tree.data(5000)
    tree.write(b"alpha", b"tail.dat", tail)
    tree.write(b"gamma", b"tail\tcopy.dat", tail)
    tree.write(b"beta", b"tail other.dat", tail[:-1] + bytes([tail[-1] ^ 0x5A]))

    # Files of one size that differ from the first byte and in the middle.
    same_size = tree.data(4096)
    tree.write(b"alpha", b"size one.bin", same_size)
    tree.write(b"beta", b"size two.bin", bytes([same_size[0] ^ 1]) + same_size[1:])
    middle = bytearray(same_size)
    middle[2048] ^= 0xFF
    tree.write(b"gamma", b"size three.bin", bytes(middle))

    # Unique files; the symbolic link points at one of them.
    for index, size in enumerate((10, 777, 20000)):
        tree.write(b"beta", b"unique %d.dat" % index, tree.data(size))
    target = tree.write(b"alpha", b"linked.dat", tree.data(900))
    link = os.path.join(tree.root, b"beta", b"link to linked.dat")
    os.symlink(os.path.relpath(target, os.path.dirname(link)), link)
    tree.made += 1
    stamp = BASE_TIME_NS + tree.made * STEP_NS
    os.utime(link, ns=(stamp, stamp), follow_symlinks=False)

    # Two empty files in two folders.
    tree.write(b"alpha", b"empty", b"")
    tree.write(b"beta", b"empty too", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=71)
    parser.add_argument("dest")
    args = parser.parse_args()
    if os.path.lexists(args.dest):
        print(f"{args.dest} exists already", file=sys.stderr)
        return 2
    build(args.dest, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
