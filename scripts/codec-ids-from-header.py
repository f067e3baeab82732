#!/usr/bin/env python3
"""Reads libavcodec's codec_id.h and lists the enumerators of enum AVCodecID.

  codec-ids-from-header.py [--numbers] [--output=FILE] [header]

Without --numbers it writes one line per enumerator, ZT_HEADER_CODEC_ID(NAME),
for a C++ file to expand against the header itself; with --numbers it writes
"number NAME" lines, the numbers counted as the compiler counts them.
The header defaults to Debian's multiarch copy.
"""
import re
import sys


def enumerators(text):
    body = re.search(r"enum\s+AVCodecID\s*\{(.*?)\}\s*;", text, re.S)
    if body is None:
        raise SystemExit("no enum AVCodecID in the header")
    # Comments and preprocessor lines carry no enumerators.
    code = re.sub(r"/\*.*?\*/", "", body.group(1), flags=re.S)
    code = re.sub(r"//[^\n]*", "", code)
    code = "\n".join(line for line in code.splitlines() if not line.lstrip().startswith("#"))
    values = {}
    following = 0
    for entry in code.split(","):
        entry = entry.strip()
        if not entry:
            continue
        match = re.fullmatch(r"AV_CODEC_ID_(\w+)\s*(?:=\s*(\w+))?", entry)
        if match is None:
            raise SystemExit("cannot read enumerator: " + entry)
        name, value = match.group(1), match.group(2)
        if value is not None:
            following = values[value[len("AV_CODEC_ID_"):]] if value.startswith("AV_CODEC_ID_") else int(value, 0)
        values[name] = following
        yield name, following
        following += 1


def main(argv):
    numbers = "--numbers" in argv
    paths = [a for a in argv if not a.startswith("--")]
    path = paths[0] if paths else "/usr/include/x86_64-linux-gnu/libavcodec/codec_id.h"
    with open(path, encoding="utf-8") as header:
        text = header.read()
    lines = [f"{value} {name}" if numbers else f"ZT_HEADER_CODEC_ID({name})" for name, value in enumerators(text)]
    output = [a[len("--output="):] for a in argv if a.startswith("--output=")]
    if output:
        with open(output[0], "w", encoding="utf-8") as target:
            target.write("\n".join(lines) + "\n")
    else:
        print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1:])
