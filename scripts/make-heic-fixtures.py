#!/usr/bin/env python3
"""Regenerates the HEIC fixtures of the decoding tests.

heif-enc writes no rotation, so an `irot` property is spliced into the
file's `ipco` and tied to the primary item in `ipma`; the boxes that hold
them grow, and the `iloc` offsets into `mdat` move by the same amount.
"""
import os
import struct
import subprocess
import sys
import tempfile


def boxes(data, start, end):
    p = start
    while p + 8 <= end:
        size, kind = struct.unpack(">I4s", data[p:p + 8])
        if size < 8 or p + size > end:
            raise ValueError("damaged box at %d" % p)
        yield kind, p, size
        p += size


def find(data, start, end, kind):
    for k, p, size in boxes(data, start, end):
        if k == kind:
            return p, size
    raise ValueError("no %s box" % kind)


def add_rotation(data, turns):
    data = bytearray(data)
    meta, meta_size = find(data, 0, len(data), b"meta")
    body = meta + 12  # full box
    pitm, _ = find(data, body, meta + meta_size, b"pitm")
    wide = data[pitm + 8] != 0
    primary = struct.unpack(">I" if wide else ">H", data[pitm + 12:pitm + (16 if wide else 14)])[0]
    iprp, iprp_size = find(data, body, meta + meta_size, b"iprp")
    ipco, ipco_size = find(data, iprp + 8, iprp + iprp_size, b"ipco")
    ipma, ipma_size = find(data, iprp + 8, iprp + iprp_size, b"ipma")
    index = 1 + sum(1 for _ in boxes(data, ipco + 8, ipco + ipco_size))
    version, flags = data[ipma + 8], data[ipma + 11]
    wide_index = flags & 1
    id_bytes = 2 if version < 1 else 4
    association = struct.pack(">H", 0x8000 | index) if wide_index else bytes([0x80 | index])
    # ipma entries: find the primary's and append the new association.
    p = ipma + 16
    count = struct.unpack(">I", data[ipma + 12:ipma + 16])[0]
    insert_at = None
    for _ in range(count):
        item = int.from_bytes(data[p:p + id_bytes], "big")
        n = data[p + id_bytes]
        if item == primary:
            data[p + id_bytes] = n + 1
            insert_at = p + id_bytes + 1 + n * (2 if wide_index else 1)
            break
        p += id_bytes + 1 + n * (2 if wide_index else 1)
    if insert_at is None:
        raise ValueError("primary item has no properties")
    irot = struct.pack(">I4sB", 9, b"irot", turns & 3)
    grow = len(irot) + len(association)
    # Later position first, so the earlier one stays valid.
    data[insert_at:insert_at] = association
    data[ipco + ipco_size:ipco + ipco_size] = irot
    for box, size, extra in ((ipma + len(irot), ipma_size, len(association)), (ipco, ipco_size, len(irot)),
                             (iprp, iprp_size, grow), (meta, meta_size, grow)):
        struct.pack_into(">I", data, box, size + extra)
    shift_iloc(data, meta, meta_size + grow, grow)
    return bytes(data)


def shift_iloc(data, meta, meta_size, shift):
    iloc, _ = find(data, meta + 12, meta + meta_size, b"iloc")
    version = data[iloc + 8]
    p = iloc + 12
    offset_size, length_size = data[p] >> 4, data[p] & 15
    base_size, index_size = data[p + 1] >> 4, (data[p + 1] & 15) if version >= 1 else 0
    p += 2
    count_bytes = 2 if version < 2 else 4
    count = int.from_bytes(data[p:p + count_bytes], "big")
    p += count_bytes
    for _ in range(count):
        p += 2 if version < 2 else 4
        method = 0
        if version >= 1:
            method = int.from_bytes(data[p:p + 2], "big") & 15
            p += 2
        p += 2  # data reference index
        base = int.from_bytes(data[p:p + base_size], "big") if base_size else 0
        if method == 0 and base_size:
            data[p:p + base_size] = (base + shift).to_bytes(base_size, "big")
        p += base_size
        extents = int.from_bytes(data[p:p + 2], "big")
        p += 2
        for _ in range(extents):
            p += index_size
            if method == 0 and not base_size:
                offset = int.from_bytes(data[p:p + offset_size], "big")
                data[p:p + offset_size] = (offset + shift).to_bytes(offset_size, "big")
            p += offset_size + length_size


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "decode")
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "p.png")
        heic = os.path.join(tmp, "p.heic")
        # Asymmetric, so every turn gives other pixels.
        subprocess.run(["convert", "-size", "24x16", "gradient:red-blue", "-fill", "white", "-draw",
                        "rectangle 0,0 5,5", png], check=True)
        subprocess.run(["heif-enc", "-q", "60", png, "-o", heic], check=True, stdout=subprocess.DEVNULL)
        plain = open(heic, "rb").read()
        open(os.path.join(out, "turn0.heic"), "wb").write(plain)
        for turns in (1, 2, 3):
            open(os.path.join(out, "turn%d.heic" % turns), "wb").write(add_rotation(plain, turns))


if __name__ == "__main__":
    main()
