#!/bin/sh
# Makes the tagged audio fixtures committed beside this script: one-second
# tones encoded by ffmpeg and the formats' own encoders, then tagged by the
# tagging tools people use (python3-mutagen, metaflac, vorbiscomment,
# opusenc, wavpack, mpcenc). What no tool writes (ID3v2.2, extended headers,
# compressed and data-length frames, unsynchronised tags, a comment packet
# over two Ogg pages, footer-only APE tags, Monkey's Audio, which Debian
# cannot encode) is built by python3 around the tools' output.
# The covers are tiny pictures of their own; the tests compare what the tag
# reader decodes with what convert decodes from them.
set -eu
cd "$(dirname "$0")"
# Debian's interpreter, the one python3-mutagen is installed for.
PY=${PYTHON:-/usr/bin/python3}
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
bitexact="-fflags +bitexact -flags:a +bitexact"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Covers: a JPEG front cover, an RGB PNG back cover, a palette PNG and a GIF,
# all of 8 bits a sample (a 16-bit picture is brought down to 8 bits with a
# rounding of each decoder's own, one level apart here and there).
im() { convert -define png:exclude-chunks=date,time "$@"; }
im -size 16x12 gradient:orange-purple -depth 8 -strip -quality 75 cover-front.jpg
im -size 16x12 gradient:green-white -depth 8 -strip -define png:color-type=2 cover-back.png
im -size 16x12 xc:yellow -fill navy -draw "rectangle 0,0 7,11" -strip -define png:color-type=3 cover-palette.png
im -size 16x12 gradient:red-cyan -depth 8 -strip -colors 8 cover.gif

sine="-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1"
ff $sine -c:a pcm_s16le $bitexact "$tmp/tone.wav"
# Musepack encodes 32 kHz and up only.
ff $sine -ar 32000 -c:a pcm_s16le $bitexact "$tmp/tone32k.wav"
ff $sine -c:a libmp3lame -b:a 8k -id3v2_version 0 -write_xing 0 $bitexact "$tmp/tone.mp3"
ff $sine -c:a flac $bitexact "$tmp/tone.flac"
ff $sine -c:a libvorbis -q:a 0 $bitexact "$tmp/tone.ogg"

# MP3: ID3 tags written by mutagen, and the layouts it cannot write made
# from its output.
"$PY" - "$tmp/tone.mp3" <<'EOF'
import shutil, struct, sys, zlib
import mutagen.id3 as I

audio = sys.argv[1]
front = open("cover-front.jpg", "rb").read()
back = open("cover-back.png", "rb").read()
palette = open("cover-palette.png", "rb").read()
pad = lambda info: 64

def tagged(name, frames, version, v1=0):
    shutil.copy(audio, name)
    tag = I.ID3()
    for frame in frames:
        tag.add(frame)
    if version == 3:
        tag.update_to_v23()
    tag.save(name, v1=v1, v2_version=version, padding=pad)

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def split(name):
    data = open(name, "rb").read()
    size = sum((b & 0x7F) << (21 - 7 * i) for i, b in enumerate(data[6:10]))
    return data[:10], data[10:10 + size], data[10 + size:]

def unsynchronise(body):
    out = bytearray()
    for i, b in enumerate(body):
        out.append(b)
        if b == 0xFF and (i + 1 == len(body) or body[i + 1] >= 0xE0 or body[i + 1] == 0):
            out.append(0)
    return bytes(out)

def write_tag(name, version, flags, body, rest):
    open(name, "wb").write(b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body + rest)

# ID3v1 alone (no track byte) and ID3v1.1 (track 7): mutagen writes them
# beside an ID3v2 tag, which is then removed.
v1_frames = [I.TIT2(encoding=0, text="Old title"), I.TPE1(encoding=0, text="Old artist"),
             I.TALB(encoding=0, text="Old album"), I.TDRC(encoding=0, text="1998"),
             I.COMM(encoding=0, lang="eng", desc="", text="Old comment"), I.TCON(encoding=0, text="Rock")]
for name, frames in (("id3v1.mp3", v1_frames), ("id3v11.mp3", v1_frames + [I.TRCK(encoding=0, text="7")])):
    tagged(name, frames, 4, v1=2)
    I.ID3(name).delete(name, delete_v1=False, delete_v2=True)

# ID3v2.3: UTF-16 texts with their byte-order mark, a genre reference, a
# comment with a description, a whole track number and year, and a back
# cover before the front cover.
v23 = [I.TIT2(encoding=1, text="Twenty-three \u00e9t\u00e9"), I.TPE1(encoding=0, text="Band"),
       I.TALB(encoding=1, text="Album \u00c5"), I.TCON(encoding=0, text="(17)"),
       I.COMM(encoding=1, lang="eng", desc="Note", text="Comment text"),
       I.TRCK(encoding=0, text="07"), I.TYER(encoding=0, text="2004"),
       I.APIC(encoding=0, mime="image/png", type=0, desc="back", data=back),
       I.APIC(encoding=0, mime="image/jpeg", type=3, desc="front", data=front)]
tagged("id3v23.mp3", v23, 3)

# The same tag unsynchronised as a whole, as ID3v2.3 does it: the JPEG and
# the byte-order marks gain zero bytes.
header, body, rest = split("id3v23.mp3")
write_tag("id3v23-unsync.mp3", 3, 0x80, unsynchronise(body), rest)

# An extended header, with an ID3v1 tag at the end of the file.
tagged("id3v23-ext.mp3", v23[:7], 3, v1=2)
header, body, rest = split("id3v23-ext.mp3")
extended = struct.pack(">IHI", 6, 0, 0)
write_tag("id3v23-ext.mp3", 3, 0x40, extended + body, rest)

# ID3v2.4: UTF-16 big-endian and UTF-8 texts, a "5/12" track and a full
# date, a UTF-16 picture description before a palette front cover.
v24 = [I.TIT2(encoding=2, text="Big endian title"), I.TPE1(encoding=3, text="K\u00fcnstler"),
       I.TALB(encoding=1, text="Little endian album"), I.TCON(encoding=3, text="(4)Eurodisco"),
       I.COMM(encoding=3, lang="deu", desc="", text="Kommentar"),
       I.TRCK(encoding=0, text="5/12"), I.TDRC(encoding=0, text="2004-05-01"),
       I.APIC(encoding=1, mime="image/png", type=3, desc="Front", data=palette)]
tagged("id3v24.mp3", v24, 4)

# 60 frames: a title, 58 user texts and an album past the 52nd frame.
many = [I.TIT2(encoding=0, text="First")]
many += [I.TXXX(encoding=0, desc="K%02d" % i, text="v") for i in range(58)]
many += [I.TALB(encoding=0, text="Never reached")]
tagged("id3v24-60frames.mp3", many, 4)
# mutagen writes the album second; it is moved behind the user texts.
header, body, rest = split("id3v24-60frames.mp3")
frames, pos = [], 0
while pos < len(body) and body[pos] != 0:
    size = sum((b & 0x7F) << (21 - 7 * i) for i, b in enumerate(body[pos + 4:pos + 8]))
    frames.append(body[pos:pos + 10 + size])
    pos += 10 + size
frames.sort(key=lambda f: f[:4] == b"TALB")
write_tag("id3v24-60frames.mp3", 4, 0, b"".join(frames) + body[pos:], rest)

# ID3v2.2 by hand: 6-byte frame headers and a PIC frame.
def frame22(fid, data):
    return fid + struct.pack(">I", len(data))[1:] + data
body = (frame22(b"TT2", b"\x00Two-two") + frame22(b"TP1", b"\x01\xff\xfeA\x00r\x00t\x00")
        + frame22(b"TAL", b"\x00Album 22") + frame22(b"TCO", b"\x00(8)")
        + frame22(b"COM", b"\x00engdesc\x00Comment 22") + frame22(b"TRK", b"\x003")
        + frame22(b"TYE", b"\x001987") + frame22(b"PIC", b"\x00PNG\x03pic\x00" + back))
write_tag("id3v22.mp3", 2, 0, body + bytes(32), open(audio, "rb").read())

# Frame formats: ID3v2.3 with a compressed title, ID3v2.4 with a compressed
# title, an artist behind a data-length field and an album unsynchronised
# on its own.
def frame23(fid, data, flags=0):
    return fid + struct.pack(">I", len(data)) + bytes([0, flags]) + data
title = b"\x00Compressed title"
body = (frame23(b"TIT2", struct.pack(">I", len(title)) + zlib.compress(title), 0x80)
        + frame23(b"TPE1", b"\x00Plain artist") + frame23(b"TYER", b"\x002011"))
write_tag("id3v23-compressed.mp3", 3, 0, body + bytes(32), open(audio, "rb").read())

def frame24(fid, data, flags=0):
    return fid + syncsafe(len(data)) + bytes([0, flags]) + data
artist = b"\x03Length-prefixed artist"
album = b"\x01\xff\xfeA\x00l\x00b\x00u\x00m\x00\xff\x00"  # "Album\u00ff"
body = (frame24(b"TIT2", syncsafe(len(title)) + zlib.compress(title), 0x08 | 0x01)
        + frame24(b"TPE1", syncsafe(len(artist)) + artist, 0x01)
        + frame24(b"TALB", unsynchronise(album), 0x02) + frame24(b"TRCK", b"\x0012"))
write_tag("id3v24-frames.mp3", 4, 0, body + bytes(32), open(audio, "rb").read())
EOF

# FLAC tagged by metaflac, with the palette picture as the front cover.
cp "$tmp/tone.flac" tagged-metaflac.flac
metaflac --remove-all-tags --set-tag="TITLE=Flac title" --set-tag="ARTIST=First artist" \
    --set-tag="ARTIST=Second artist" --set-tag="ALBUM=Flac album" --set-tag="GENRE=(17)" \
    --set-tag="DATE=2004-05-01" --set-tag="DATE=2004" --set-tag="TRACKNUMBER=9" \
    --set-tag="COMMENT=Flac comment" --import-picture-from="0|image/png|back||cover-back.png" \
    --import-picture-from="3|image/png|front||cover-palette.png" tagged-metaflac.flac
metaflac --remove --block-type=PADDING --dont-use-padding tagged-metaflac.flac

# Ogg Vorbis tagged by vorbiscomment, its pictures as Base64 comments (a
# back cover, then the front cover); the comment packet is then laid over
# two pages, the first ending in a 255 lacing value, as big comments are.
"$PY" - > "$tmp/vorbis-tags.txt" <<'EOF'
import base64, struct
def block(kind, mime, data):
    mime = mime.encode()
    return (struct.pack(">II", kind, len(mime)) + mime + struct.pack(">I", 0)
            + struct.pack(">IIIII", 16, 12, 24, 0, len(data)) + data)
print("TITLE=Vorbis title")
print("Artist=Vorbis artist")
print("ALBUM=Vorbis album")
print("GENRE=Jazz")
print("TRACKNUMBER=4")
print("DATE=2010")
print("COMMENT=Over two pages")
for kind, name, mime in ((0, "cover.gif", "image/gif"), (3, "cover-front.jpg", "image/jpeg")):
    data = open(name, "rb").read()
    print("METADATA_BLOCK_PICTURE=" + base64.b64encode(block(kind, mime, data)).decode())
EOF
vorbiscomment -w -R -c "$tmp/vorbis-tags.txt" "$tmp/tone.ogg" "$tmp/tagged.ogg"
"$PY" - "$tmp/tagged.ogg" tagged-vorbis.ogg <<'EOF'
import struct, sys

def crc(data):
    c = 0
    for b in data:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7 if c & 0x80000000 else c << 1) & 0xFFFFFFFF
    return c

def pages(data):
    pos = 0
    while pos < len(data):
        segs = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + segs]
        start = pos + 27 + segs
        yield data[pos:pos + 27], list(lacing), data[start:start + sum(lacing)]
        pos = start + sum(lacing)

def page(header, lacing, payload, seq, flags=None):
    h = bytearray(header)
    if flags is not None:
        h[5] = flags
    h[18:22] = struct.pack("<I", seq)
    h[22:26] = b"\0\0\0\0"
    h[26] = len(lacing)
    raw = bytes(h) + bytes(lacing) + payload
    return raw[:22] + struct.pack("<I", crc(raw)) + raw[26:]

def lace(size):
    return [255] * (size // 255) + [size % 255]

src = open(sys.argv[1], "rb").read()
all_pages = list(pages(src))
first = all_pages[0]
# The header packets after the identification page: comment and setup.
stream = b"".join(p for h, l, p in all_pages[1:] if struct.unpack("<q", h[6:14])[0] == 0)
header_pages = 1 + sum(1 for h, l, p in all_pages[1:] if struct.unpack("<q", h[6:14])[0] == 0)
comment_size = 7 + 4 + struct.unpack("<I", stream[7:11])[0]
pos = comment_size
count = struct.unpack("<I", stream[pos:pos + 4])[0]
pos += 4
for _ in range(count):
    pos += 4 + struct.unpack("<I", stream[pos:pos + 4])[0]
comment_size = pos + 1  # the framing bit
comment, setup = stream[:comment_size], stream[comment_size:]
# The first page carries about half of the packet in full segments.
cut = 255 * max(1, len(comment) // 510)
assert cut < len(comment)
out = page(first[0], first[1], first[2], 0)
out += page(first[0], [255] * (cut // 255), comment[:cut], 1, flags=0)
out += page(first[0], lace(len(comment) - cut), comment[cut:], 2, flags=1)
out += page(first[0], lace(len(setup)), setup, 3, flags=0)
seq = 4
for h, l, p in all_pages[header_pages:]:
    out += page(h, l, p, seq)
    seq += 1
open(sys.argv[2], "wb").write(out)
EOF

# Opus by opusenc with its own front cover.
opusenc --quiet --serial 41 --bitrate 6 --title "Opus title" --artist "Opus artist" --album "Opus album" \
    --genre "Speech" --tracknumber 2 --date 2021 --comment "COMMENT=Opus comment" \
    --picture "3||front||cover-front.jpg" "$tmp/tone.wav" tagged-opus.opus

# WavPack with an APEv2 tag (header and footer): a title, a year, a front
# cover and a second binary item after it.
wavpack -q -y "$tmp/tone.wav" -o tagged-wavpack.wv -w "Title=WavPack title" -w "Artist=First" \
    -w "Year=2004" -w "Track=5" -w "Genre=Speech" --write-binary-tag "Cover Art (Front)=@cover-front.jpg" \
    --write-binary-tag "Cover Art (Back)=@cover-back.png"

# Musepack from mpcenc: its tag has a header and a footer; a copy keeps
# only the footer.
mpcenc --silent --overwrite --tag "Title=Musepack title" --artist "Musepack artist" --album "Musepack album" \
    --tag "Year=1999" --tag "Track=11" --quality 0 "$tmp/tone32k.wav" tagged-musepack.mpc
"$PY" - <<'EOF'
import struct
data = open("tagged-musepack.mpc", "rb").read()
at = data.find(b"APETAGEX")
version, size, count, flags = struct.unpack("<IIII", data[at + 8:at + 24])
assert flags & (1 << 29), "mpcenc wrote no header"
footer_at = at + 32 + size - 32
footer = bytearray(data[footer_at:footer_at + 32])
struct.pack_into("<I", footer, 20, flags & ~(1 << 31) & ~(1 << 29))
open("tagged-musepack-footer.mpc", "wb").write(data[:at] + data[at + 32:footer_at] + bytes(footer))
EOF

# Monkey's Audio: a descriptor by hand and an APEv2 tag by mutagen, with
# two artist items and a binary front cover that is a GIF (a palette).
"$PY" - <<'EOF'
import mutagen.apev2 as A
descriptor = b"MAC " + bytes([0x96, 0x0f, 0, 0]) + bytes(44)
open("tagged-monkey.ape", "wb").write(descriptor + bytes(64))
tag = A.APEv2()
tag["Title"] = "Monkey title"
tag["Artist"] = "First artist"
tag["Album"] = "Monkey album"
tag["Genre"] = "Ambient"
tag["Comment"] = "Monkey comment"
tag["Year"] = "2002"
tag["Track"] = "3"
tag["Cover Art (Front)"] = A.APEValue(b"front.gif\0" + open("cover.gif", "rb").read(), A.BINARY)
tag.save("tagged-monkey.ape")
# A second Artist item: mutagen keeps one per key, so it is added by hand
# before the footer, counts and sizes raised.
import struct
data = bytearray(open("tagged-monkey.ape", "rb").read())
item = struct.pack("<II", 13, 0) + b"Artist\0Second artist"
header = data.find(b"APETAGEX")
footer = data.rfind(b"APETAGEX")
for at in (header, footer):
    version, size, count, flags = struct.unpack("<IIII", data[at + 8:at + 24])
    struct.pack_into("<II", data, at + 12, size + len(item), count + 1)
data[footer:footer] = item
open("tagged-monkey.ape", "wb").write(bytes(data))
EOF
