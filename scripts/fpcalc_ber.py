#!/usr/bin/python3
"""The best-offset bit error rate of two files' raw Chromaprint fingerprints
(`fpcalc -raw`, libchromaprint-tools): over every shift of one fingerprint
against the other that keeps at least MIN_OVERLAP items in common, the
smallest share of differing bits. 0 for the same sound; about 0.5 for
unrelated ones.

Usage: fpcalc_ber.py FILE_A FILE_B   (also imported by audio-quality.py)
"""
import subprocess
import sys

MIN_OVERLAP = 40
# Up to about 12 s of shift (an item is about 0.124 s).
MAX_SHIFT = 100


def raw_fingerprint(path, length=120):
    # fpcalc ends with a non-zero status on a decoding error at the end of
    # some files, after printing the fingerprint of what it decoded.
    out = subprocess.run(["fpcalc", "-raw", "-length", str(length), path], capture_output=True, text=True,
                         stdin=subprocess.DEVNULL).stdout
    for line in out.splitlines():
        if line.startswith("FINGERPRINT="):
            return [int(v) & 0xFFFFFFFF for v in line.split("=", 1)[1].split(",") if v]
    return []


def best_offset_ber(a, b):
    best = 1.0
    for shift in range(-MAX_SHIFT, MAX_SHIFT + 1):
        pairs = [(a[i], b[i + shift]) for i in range(len(a)) if 0 <= i + shift < len(b)]
        if len(pairs) < MIN_OVERLAP:
            continue
        bits = sum(bin(x ^ y).count("1") for x, y in pairs)
        best = min(best, bits / (32.0 * len(pairs)))
    return best


def main():
    print("%.4f" % best_offset_ber(raw_fingerprint(sys.argv[1]), raw_fingerprint(sys.argv[2])))


if __name__ == "__main__":
    main()
