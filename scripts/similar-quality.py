#!/usr/bin/env python3
"""Pairwise precision and recall of similar_scan at levels 0 to 5 and of
findimagedupes at several thresholds over a set made by make-similar-set.py,
overall and per kind of copy; with --kind video, of similar_scan alone over
a set made by make-video-set.sh.

A true pair is two pictures of one origin (an original and its copies, or
two copies). Overall: precision is the share of grouped pairs that are true,
recall the share of true pairs that are grouped. Per kind: recall is the
share of that kind's copies grouped with their original; precision is the
share of the pairs holding such a copy that are true.

Usage: similar-quality.py SIMILAR_SCAN SET_DIR [--kind image|video] [--thresholds 80,90,95]
"""
import argparse
import collections
import itertools
import os
import subprocess
import sys
import tempfile


def read_truth(set_dir):
    origin, kind = {}, {}
    with open(os.path.join(set_dir, "truth.tsv")) as f:
        next(f)
        for line in f:
            name, org, knd = line.rstrip("\n").split("\t")
            name = os.path.basename(name)
            origin[name] = None if org == "-" else org
            kind[name] = knd
    return origin, kind


def pairs_of(groups):
    found = set()
    for group in groups:
        for a, b in itertools.combinations(sorted(set(group)), 2):
            found.add((a, b))
    return found


def fdupes_groups(text):
    return [[os.path.basename(p) for p in block.split("\n") if p] for block in text.split("\n\n")]


def run_similar_scan(scan, media, pictures, level, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache")
    done = subprocess.run([scan, "--kind", media, "--level", str(level), pictures], env=env,
                          capture_output=True, text=True, check=True)
    return fdupes_groups(done.stdout), done.stderr.strip().splitlines()[-1]


def run_findimagedupes(pictures, threshold, db):
    done = subprocess.run(["findimagedupes", "-q", "-R", "-f", db, "-t", str(threshold), pictures],
                          capture_output=True, text=True, check=True)
    return [[os.path.basename(p) for p in line.split()] for line in done.stdout.splitlines() if line.strip()]


def score(groups, origin, kind):
    truth = {p for p in itertools.combinations(sorted(origin), 2)
             if origin[p[0]] is not None and origin[p[0]] == origin[p[1]]}
    found = pairs_of(groups)
    tp = len(found & truth)
    overall = (tp / len(found) if found else 1.0, tp / len(truth) if truth else 1.0, len(found))
    group_of = {}
    for i, group in enumerate(groups):
        for name in group:
            group_of[name] = i
    per_kind = {}
    original_of = {origin[n]: n for n in origin if kind[n] in ("original", "source")}
    kinds = sorted({kind[n] for n in origin if origin[n] is not None and kind[n] not in ("original", "source")})
    for k in kinds:
        copies = [n for n in origin if kind[n] == k]
        hits = sum(1 for n in copies if n in group_of and group_of[n] == group_of.get(original_of.get(origin[n])))
        holding = [p for p in found if kind[p[0]] == k or kind[p[1]] == k]
        good = sum(1 for p in holding if p in truth)
        per_kind[k] = (good / len(holding) if holding else 1.0, hits / len(copies) if copies else 1.0)
    return overall, per_kind


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scan")
    parser.add_argument("set_dir")
    parser.add_argument("--kind", choices=["image", "video"], default="image")
    parser.add_argument("--thresholds", default="80,85,90,95")
    args = parser.parse_args()
    origin, kind = read_truth(args.set_dir)
    pictures = os.path.join(args.set_dir, "pictures") if args.kind == "image" else args.set_dir
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for level in range(6):
            groups, figures = run_similar_scan(os.path.abspath(args.scan), args.kind, pictures, level, work + "/home")
            print(f"level {level}: {figures}", file=sys.stderr)
            rows.append((f"similar_scan level {level}",) + score(groups, origin, kind))
        for threshold in [int(t) for t in args.thresholds.split(",")] if args.kind == "image" else []:
            groups = run_findimagedupes(pictures, threshold, work + "/fid.db")
            rows.append((f"findimagedupes -t {threshold}",) + score(groups, origin, kind))

    print("| run | precision | recall | grouped pairs |")
    print("|---|---|---|---|")
    for name, (precision, recall, count), _ in rows:
        print(f"| {name} | {precision:.3f} | {recall:.3f} | {count} |")
    kinds = list(rows[0][2])
    print()
    print("Recall per kind of copy (copy grouped with its original); precision of the pairs holding it in brackets")
    print("| run | " + " | ".join(kinds) + " |")
    print("|---|" + "---|" * len(kinds))
    for name, _, per_kind in rows:
        cells = [f"{per_kind[k][1]:.2f} ({per_kind[k][0]:.2f})" for k in kinds]
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
