#!/usr/bin/python3
"""Pairwise precision and recall of similar_scan --kind audio at levels 0 to
5 and of fpcalc (best-offset bit error rate of `fpcalc -raw`, see
fpcalc_ber.py) at several thresholds, over a set made by make-audio-set.py,
overall and per kind of copy.

A true pair is two files of one source (a source and its copies, or two
copies). Overall: precision is the share of found pairs that are true,
recall the share of true pairs that are found. Per kind: recall is the share
of that kind's copies found with their source; precision the share of the
found pairs holding such a copy that are true. similar_scan's pairs are
those of its groups; fpcalc's are the pairs at or below the threshold.

Usage: audio-quality.py SIMILAR_SCAN SET_DIR [--thresholds 0.05,0.10,0.20,0.35]
"""
import argparse
import importlib.util
import itertools
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


quality = load("similar_quality", "similar-quality.py")
fpcalc = load("fpcalc_ber", "fpcalc_ber.py")


def run_similar_scan(scan, folder, level, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache")
    done = subprocess.run([scan, "--kind", "audio", "--level", str(level), folder], env=env, capture_output=True,
                          text=True, check=True)
    return quality.pairs_of(quality.fdupes_groups(done.stdout)), done.stderr.strip().splitlines()[-1]


def popcount32(x):
    return np.unpackbits(x.view(np.uint8)).sum()


def best_offset_ber(a, b):
    """fpcalc_ber.best_offset_ber over numpy arrays."""
    best = 1.0
    for shift in range(-fpcalc.MAX_SHIFT, fpcalc.MAX_SHIFT + 1):
        lo, hi = max(0, -shift), min(len(a), len(b) - shift)
        if hi - lo < fpcalc.MIN_OVERLAP:
            continue
        bits = popcount32(np.bitwise_xor(a[lo:hi], b[lo + shift:hi + shift]))
        best = min(best, bits / (32.0 * (hi - lo)))
    return best


def score(found, origin, kind):
    names = sorted(origin)
    source_of = {n: (origin[n] or n) for n in names}
    truth = {p for p in itertools.combinations(names, 2) if source_of[p[0]] == source_of[p[1]]}
    tp = len(found & truth)
    overall = (tp / len(found) if found else 1.0, tp / len(truth) if truth else 1.0, len(found))
    per_kind = {}
    for k in sorted({k for k in kind.values() if k != "source"}):
        copies = [n for n in names if kind[n] == k]
        hits = sum(1 for n in copies if tuple(sorted((n, origin[n]))) in found)
        holding = [p for p in found if kind[p[0]] == k or kind[p[1]] == k]
        good = sum(1 for p in holding if p in truth)
        per_kind[k] = (good / len(holding) if holding else 1.0, hits / len(copies) if copies else 1.0)
    return overall, per_kind


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scan")
    parser.add_argument("set_dir")
    parser.add_argument("--thresholds", default="0.05,0.10,0.20,0.35")
    args = parser.parse_args()
    origin, kind = quality.read_truth(args.set_dir)
    kind = {n: ("source" if origin[n] is None else k) for n, k in kind.items()}
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for level in range(6):
            found, figures = run_similar_scan(os.path.abspath(args.scan), os.path.join(args.set_dir), level,
                                              work + "/home")
            print(f"level {level}: {figures}", file=sys.stderr)
            rows.append((f"similar_scan level {level}",) + score(found, origin, kind))
    prints = {n: np.array(fpcalc.raw_fingerprint(os.path.join(args.set_dir, n)), dtype=np.uint32)
              for n in sorted(origin)}
    ber = {p: best_offset_ber(prints[p[0]], prints[p[1]]) for p in itertools.combinations(sorted(origin), 2)}
    for threshold in [float(t) for t in args.thresholds.split(",")]:
        found = {p for p, v in ber.items() if v <= threshold}
        rows.append((f"fpcalc BER <= {threshold}",) + score(found, origin, kind))

    print("| run | precision | recall | found pairs |")
    print("|---|---|---|---|")
    for name, (precision, recall, count), _ in rows:
        print(f"| {name} | {precision:.3f} | {recall:.3f} | {count} |")
    kinds = list(rows[0][2])
    print()
    print("Recall per kind of copy (copy found with its source); precision of the pairs holding it in brackets")
    print("| run | " + " | ".join(kinds) + " |")
    print("|---|" + "---|" * len(kinds))
    for name, _, per_kind in rows:
        cells = [f"{per_kind[k][1]:.2f} ({per_kind[k][0]:.2f})" for k in kinds]
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
