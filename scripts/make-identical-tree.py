#!/usr/bin/env python3
"""A tree of files for timing and checking identical-files searches, the same
bytes for the same options and seed.

What it holds: FILES regular files spread over FOLDERS nested folders; a share
of them are copies of earlier files (other folders, other names), a share have
the size of an earlier file but other bytes (differing at the start, in the
middle or only in the last byte, so a search must read them whole); some empty
files; some hard links; a few big sparse files (holes, no disk space) and, if
asked, a copy of each; and names that are not UTF-8 (Latin-1 bytes, stray
continuation bytes) beside names with spaces and non-Latin letters.

Usage: scripts/make-identical-tree.py [options] DEST
DEST must not exist yet (it is made).
"""

import argparse
import os
import random
import sys


def parse_mix(text):
    """'weight:min-max,...' -> [(weight, lo, hi)], sizes in bytes (k/M suffixes)."""
    def size(s):
        s = s.strip()
        scale = 1
        if s[-1:] in ("k", "K"):
            scale, s = 1024, s[:-1]
        elif s[-1:] in ("m", "M"):
            scale, s = 1024 * 1024, s[:-1]
        return int(s) * scale

    mix = []
    for part in text.split(","):
        weight, span = part.split(":")
        lo, hi = span.split("-")
        mix.append((float(weight), size(lo), size(hi)))
    return mix


# Bytes of names: plain, with spaces, non-Latin UTF-8, and not UTF-8 at all.
PLAIN = [b"report", b"photo", b"notes", b"data", b"backup", b"draft", b"scan", b"track", b"copy", b"file"]
ODD = [b"caf\xe9", b"\xff\xfename", b"na\xc3me", b"\x80lone", b"r\xe9sum\xe9 final", b"\xe4\xf6\xfc"]
WIDE = ["Привет".encode(), "写真".encode(), "ελληνικά".encode(), b"with space", "émoji 🙂".encode()]
EXTS = [b".txt", b".bin", b".dat", b".jpg", b".doc", b"", b".tar", b".log"]


class Tree:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.root = os.fsencode(args.dest)
        self.folders = []
        self.pool = self.rng.randbytes(4 * 1024 * 1024)

    def make_folders(self):
        os.makedirs(self.root)
        self.folders.append(self.root)
        depth = {self.root: 0}
        for i in range(self.args.folders):
            parent = self.rng.choice(self.folders)
            if depth[parent] >= self.args.depth:
                parent = self.root
            name = b"d%05d" % i
            if self.rng.random() < self.args.odd_names:
                name += b" " + self.rng.choice(ODD + WIDE)
            path = parent + b"/" + name
            os.mkdir(path)
            depth[path] = depth[parent] + 1
            self.folders.append(path)

    def new_path(self, index):
        folder = self.rng.choice(self.folders)
        stem = self.rng.choice(PLAIN)
        if self.rng.random() < self.args.odd_names:
            stem = self.rng.choice(ODD + WIDE)
        path = folder + b"/" + stem + b"_%06d" % index + self.rng.choice(EXTS)
        return path

    def size(self):
        mix = self.args.mix
        total = sum(w for w, _, _ in mix)
        pick = self.rng.random() * total
        for weight, lo, hi in mix:
            if pick < weight:
                return self.rng.randint(max(lo, 1), max(hi, 1))
            pick -= weight
        return mix[-1][2]

    def content(self, seed, size):
        """Bytes of one file: its seed first, so no two seeds give the same
        bytes, then a slice of the shared random pool chosen by the seed."""
        head = seed.to_bytes(8, "little") * 2
        if size <= len(head):
            return head[:size]
        start = seed % (len(self.pool) - size) if size < len(self.pool) else 0
        body = self.pool[start:start + size - len(head)]
        while len(body) < size - len(head):
            body += self.pool[:size - len(head) - len(body)]
        return head + body

    def variant(self, data):
        """Same size, other bytes: at the start, in the middle or the last byte."""
        where = self.rng.choice(("start", "middle", "last"))
        b = bytearray(data)
        pos = {"start": 0, "middle": len(b) // 2, "last": len(b) - 1}[where]
        b[pos] ^= 0x5A
        return bytes(b)

    def write(self, path, data):
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)

    def make_files(self):
        a = self.args
        originals = []  # (size, seed of its bytes) of files that may be copied or varied
        counts = {"unique": 0, "copy": 0, "same_size": 0, "empty": 0, "hardlink": 0}
        written = []
        for i in range(a.files):
            path = self.new_path(i)
            pick = self.rng.random()
            if i < a.empty:
                self.write(path, b"")
                counts["empty"] += 1
            elif originals and pick < a.dup_share:
                size, seed = self.rng.choice(originals)
                self.write(path, self.content(seed, size))
                counts["copy"] += 1
            elif originals and pick < a.dup_share + a.same_size_share:
                size, seed = self.rng.choice(originals)
                self.write(path, self.variant(self.content(seed, size)))
                counts["same_size"] += 1
            else:
                size = self.size()
                seed = self.rng.getrandbits(63) | 1
                self.write(path, self.content(seed, size))
                originals.append((size, seed))
                written.append(path)
                counts["unique"] += 1
        while counts["hardlink"] < a.hardlinks and written:
            os.link(self.rng.choice(written), self.new_path(a.files + counts["hardlink"]))
            counts["hardlink"] += 1
        return counts

    def make_sparse(self):
        made = 0
        for n, size in enumerate(self.args.sparse):
            copies = 1 + self.args.sparse_copies
            for c in range(copies):
                path = self.rng.choice(self.folders) + b"/sparse_%d_%d.img" % (n, c)
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                try:
                    # A few bytes at the start and the end, a hole between.
                    os.write(fd, b"sparse%d" % n)
                    os.ftruncate(fd, size)
                    os.pwrite(fd, b"end", size - 3)
                finally:
                    os.close(fd)
                made += 1
        return made


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("dest")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--files", type=int, default=100000, help="regular files besides the sparse ones")
    p.add_argument("--folders", type=int, default=2000)
    p.add_argument("--depth", type=int, default=6, help="deepest folder level")
    p.add_argument("--mix", type=parse_mix, default=parse_mix("80:1-4k,19:4k-16k,1:16k-1M"),
                   help="size mix as weight:min-max,... (default 80:1-4k,19:4k-16k,1:16k-1M)")
    p.add_argument("--dup-share", type=float, default=0.25, help="share of files that copy an earlier one")
    p.add_argument("--same-size-share", type=float, default=0.10,
                   help="share of files with an earlier file's size but other bytes")
    p.add_argument("--empty", type=int, default=20, help="empty files")
    p.add_argument("--hardlinks", type=int, default=20, help="hard links to earlier files")
    p.add_argument("--sparse", default="120M,600M", help="sizes of big sparse files ('' for none)")
    p.add_argument("--sparse-copies", type=int, default=0, help="copies of each sparse file")
    p.add_argument("--odd-names", type=float, default=0.02, help="share of names that are odd (not UTF-8 etc.)")
    args = p.parse_args()
    args.sparse = [int(s[:-1]) * 1024 * 1024 if s[-1:] in "Mm" else int(s)
                   for s in args.sparse.split(",") if s]
    if os.path.exists(args.dest):
        sys.exit(f"{args.dest} exists")

    tree = Tree(args)
    tree.make_folders()
    counts = tree.make_files()
    sparse = tree.make_sparse()
    print(f"{args.dest}: {len(tree.folders) - 1} folders; " + ", ".join(f"{k} {v}" for k, v in counts.items()) + f", sparse {sparse}")


if __name__ == "__main__":
    main()
