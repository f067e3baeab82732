#!/usr/bin/env python3
"""Writes small image containers into the folder given as the only argument:
TIFF blocks in both byte orders, JPEGs with and without an Exif segment, and
the camera RAW containers, each with the damaged variants the metadata reader
must refuse or cut. The tests run it into a temporary folder; nothing it makes
is committed. Every file name says what the file is."""

import struct
import sys
from pathlib import Path

DATE = b"2024:05:06 07:08:09"


def tiff(little=True, magic=None, prefix=b"", make=b"Maker", model=b"Model X", orientation=6,
         width=64, height=48, date_extra=0):
    """A TIFF block: IFD0 (size, make, model, orientation, Exif pointer) and
    an Exif directory whose DateTimeOriginal ends the block. `date_extra`
    adds to the date's count, so its value reaches past the block."""
    e = "<" if little else ">"
    order = b"II" if little else b"MM"
    magic = struct.pack(e + "H", 42) if magic is None else magic
    first = 8 + len(prefix)
    entries = []
    if width:
        entries.append((256, 4, 1, struct.pack(e + "I", width)))
    if height:
        entries.append((257, 4, 1, struct.pack(e + "I", height)))
    texts = [(271, make), (272, model)]
    texts = [(tag, value + b"\0") for tag, value in texts if value]
    ifd0_size = 2 + 12 * (len(entries) + len(texts) + 2) + 4
    at = first + ifd0_size
    data = b""
    for tag, value in texts:
        if len(value) <= 4:
            entries.append((tag, 2, len(value), value.ljust(4, b"\0")))
        else:
            entries.append((tag, 2, len(value), struct.pack(e + "I", at + len(data))))
            data += value + (b"\0" if len(value) % 2 else b"")
    entries.append((274, 3, 1, struct.pack(e + "H", orientation) + b"\0\0"))
    exif_at = at + len(data)
    entries.append((34665, 4, 1, struct.pack(e + "I", exif_at)))
    entries.sort()
    ifd0 = struct.pack(e + "H", len(entries))
    for tag, kind, count, field in entries:
        ifd0 += struct.pack(e + "HHI", tag, kind, count) + field
    ifd0 += struct.pack(e + "I", 0)
    exif_ifd_size = 2 + 12 + 4
    value = DATE + b"\0"
    exif_ifd = struct.pack(e + "HHHII", 1, 36867, 2, len(value) + date_extra, exif_at + exif_ifd_size)
    exif_ifd += struct.pack(e + "I", 0)
    return order + magic + struct.pack(e + "I", first) + prefix + ifd0 + data + exif_ifd + value


def segment(code, payload):
    return struct.pack(">HH", code, len(payload) + 2) + payload


def jpeg(app1=b"", width=40, height=30, components=3, tail=b""):
    """SOI, the given segments, a frame header, a scan and EOI."""
    frame = struct.pack(">BHHB", 8, height, width, components)
    for i in range(components):
        frame += bytes([i + 1, 0x11, 0])
    scan = bytes([components]) + b"".join(bytes([i + 1, 0]) for i in range(components)) + b"\0\x3f\0"
    return b"\xff\xd8" + app1 + segment(0xFFC0, frame) + segment(0xFFDA, scan) + b"\x55" * 16 + tail + b"\xff\xd9"


def exif_app1(block):
    return segment(0xFFE1, b"Exif\0\0" + block)


def box(kind, payload):
    return struct.pack(">I", len(payload) + 8) + kind + payload


def cr3(cmt1=True, thmb_far=False, thmb_end=b"\xff\xd9", cmt1_size=None):
    ftyp = box(b"ftyp", b"crx \0\0\0\x01crx isom")
    preview = jpeg(width=16, height=12)[:-2] + thmb_end
    thmb = box(b"THMB", struct.pack(">IHHII", 0, 16, 12, len(preview), 0) + preview)
    inner = b"\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48"
    if cmt1:
        cmt = box(b"CMT1", tiff(True, model=b"EOS R"))
        if cmt1_size is not None:
            cmt = struct.pack(">I", cmt1_size) + cmt[4:]
        inner += cmt
    if thmb_far:
        inner += box(b"free", b"\0" * 41000)
    inner += thmb
    return ftyp + box(b"moov", box(b"uuid", inner))


def app1_raw(signature, block=None, fake_first=False, length=None):
    """X3F, RAF or RW2: a signature, some header bytes, then an APP1 Exif
    segment. `fake_first` puts a bare identifier before it."""
    out = signature + b"\0" * (32 - len(signature))
    if fake_first:
        out += b"\x12\x34\0\x20Exif\0\0" + b"\0" * 8
    seg = exif_app1(tiff(True, model=b"Raw Camera") if block is None else block)
    if length is not None:
        seg = seg[:2] + struct.pack(">H", length) + seg[4:]
    return out + b"\xff\xd8" + seg + b"\0" * 64


def mrw(little=False, size=None):
    block = tiff(little, model=b"DiMAGE")
    prd = b"\0PRD" + struct.pack(">I", 8) + b"\0" * 8
    ttw = b"\0TTW" + struct.pack(">I", len(block) if size is None else size) + block
    return b"\0MRM" + struct.pack(">I", len(prd) + len(ttw)) + prd + ttw


def files():
    yield "le.tif", tiff(True)
    yield "be.tif", tiff(False)
    yield "no-camera.tif", tiff(True, make=b"", model=b"")
    yield "exif.jpg", jpeg(exif_app1(tiff(False)))
    yield "exif-edge.jpg", jpeg(exif_app1(tiff(True)))
    yield "exif-beyond.jpg", jpeg(exif_app1(tiff(True, date_extra=1)))
    # Segments before the scan beyond the first 256 KiB of the file.
    icc = b"".join(segment(0xFFE2, b"ICC_PROFILE\0" + bytes(60000)) for _ in range(5))
    yield "long-header.jpg", jpeg(icc + exif_app1(tiff(True)), tail=bytes(400000))
    yield "long-scan.jpg", jpeg(exif_app1(tiff(False)), tail=bytes(600000))
    yield "plain.jpg", jpeg(segment(0xFFE0, b"JFIF\0\1\1\0\0\1\0\1\0\0"))
    yield "xmp.jpg", jpeg(segment(0xFFE1, b"http://ns.adobe.com/xap/1.0/\0<x/>"))
    # APP1 length 6: the identifier's zeros start the next segment.
    yield "app1-short.jpg", jpeg(b"\xff\xe1\0\x06Exif\0\0\0\x02")
    yield "app1-past-end.jpg", b"\xff\xd8" + exif_app1(tiff(True))[:-20]
    cr2_prefix = b"CR\x02\0" + struct.pack("<I", 0)
    yield "camera.cr2", tiff(True, prefix=cr2_prefix, model=b"EOS 5D")
    yield "camera.cr3", cr3()
    yield "no-cmt1.cr3", cr3(cmt1=False)
    yield "thmb-far.cr3", cr3(thmb_far=True)
    yield "thmb-no-eoi.cr3", cr3(thmb_end=b"\0\0")
    yield "cmt1-past-end.cr3", cr3(cmt1_size=0x7FFFFFF0)
    yield "cmt1-short.cr3", cr3(cmt1_size=4)
    yield "camera.crw", b"II" + struct.pack("<I", 26) + b"HEAPCCDR\x02\0" + b"\0" * 64
    for name, signature in (("x3f", b"FOVb"), ("raf", b"FUJIFILMCCD-RAW 0201"), ("rw2", b"IIU\0\x08\0\0\0")):
        yield "camera." + name, app1_raw(signature)
        yield "fake-first." + name, app1_raw(signature, fake_first=True)
    yield "app1-short.rw2", app1_raw(b"IIU\0\x08\0\0\0", length=7)
    yield "app1-past-end.raf", app1_raw(b"FUJIFILMCCD-RAW 0201", length=0xFFF0)
    yield "camera.mrw", mrw()
    yield "little-ttw.mrw", mrw(little=True)
    yield "ttw-past-end.mrw", mrw(size=0x7FFFFFF0)
    yield "iiro.orf", tiff(True, magic=b"RO", model=b"E-M1")
    yield "mmor.orf", tiff(False, magic=b"OR", model=b"E-M1")
    yield "iirs.orf", tiff(True, magic=b"RS", model=b"E-M1")
    yield "picture.psd", b"8BPS\0\1" + b"\0" * 20
    yield "picture.png", b"\x89PNG\r\n\x1a\n" + b"\0" * 32


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
