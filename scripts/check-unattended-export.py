#!/usr/bin/env python3
"""Checks one export of an unattended identical-files run against the groups
that the tree itself gives, computed here with hashlib and never by the
program.

The rules are those of the identical-files search: files of equal size and
equal bytes form a group, empty files included; two hard links of one file
are two files of a group; a symbolic link counts with its target's bytes but
is never paired with its own target. A name's bytes that are not UTF-8 are
read back as U+FFFD, as the exports write them.

Usage: scripts/check-unattended-export.py TREE EXPORT --files all|all-but-newest|none
  all             every file of every group, groups numbered 1..n
  all-but-newest  every file but the newest of each group
  none            no file at all
The format follows EXPORT's extension (.csv, .html, .xml, .json). Prints what
differs and exits with 1, or exits with 0 in silence.
"""

import argparse
import csv
import hashlib
import io
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def shown(path_bytes):
    """A path as the exports show it: escaped bytes become U+FFFD."""
    text = path_bytes.decode("utf-8", "surrogateescape")
    return re.sub("[\udc80-\udcff]", "\ufffd", text)


class Entry:
    def __init__(self, path, status, digest, is_link):
        self.path = path
        self.identity = (status.st_dev, status.st_ino)
        self.size = status.st_size
        self.mtime = status.st_mtime_ns
        self.digest = digest
        self.is_link = is_link


def digest_of(path):
    sha = hashlib.sha256()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 16), b""):
            sha.update(block)
    return sha.hexdigest()


def tree_entries(root):
    entries = []
    for folder, _, names in os.walk(os.fsencode(root)):
        for name in names:
            path = os.path.join(folder, name)
            is_link = os.path.islink(path)
            if is_link and not os.path.isfile(path):
                continue
            # A link reads as its target: its size, bytes and identity.
            entries.append(Entry(path, os.stat(path), digest_of(path), is_link))
    return entries


def paired(a, b):
    if a.size != b.size or a.digest != b.digest:
        return False
    # Two paths of one file pair only as two hard links: never a link with
    # its own target.
    return not (a.identity == b.identity and (a.is_link or b.is_link))


def expected_groups(root):
    """The groups as lists of entries; a tree whose pairs would not close
    into whole groups is refused, as its groups would be a matter of order."""
    entries = sorted(tree_entries(root), key=lambda e: e.path)
    groups = []
    for entry in entries:
        for group in groups:
            if paired(group[0], entry):
                if not all(paired(member, entry) for member in group):
                    sys.exit(f"ambiguous tree: {entry.path!r} pairs with only part of a group")
                group.append(entry)
                break
        else:
            groups.append([entry])
    return [group for group in groups if len(group) > 1]


def joined(folder, name):
    return folder + name if folder.endswith("/") else folder + "/" + name


def read_csv(path):
    with open(path, "rb") as raw:
        data = raw.read()
    if not data.startswith(b"\xff\xfe"):
        raise ValueError("the CSV export has no UTF-16LE byte-order mark")
    rows = list(csv.reader(io.StringIO(data[2:].decode("utf-16-le"), newline="")))
    if rows[0][:3] != ["GroupId", "Path", "Filename"]:
        raise ValueError(f"unexpected CSV header {rows[0]!r}")
    return [(int(row[0]), joined(row[1], row[2])) for row in rows[1:]]


def read_html(path):
    import html5lib

    with open(path, "rb") as data:
        document = html5lib.parse(data, namespaceHTMLElements=False)
    rows = []
    for row in document.iter("tr"):
        cells = ["".join(cell.itertext()) for cell in row.findall("td")]
        if not cells:
            continue
        rows.append((int(cells[0]), joined(cells[1], cells[2])))
    return rows


def read_xml(path):
    rows = []
    for group in ElementTree.parse(path).getroot().iter("Group"):
        number = int(group.get("Id"))
        files = group.findall("Duplicate")
        if int(group.get("Num")) != len(files):
            raise ValueError(f"group {number} says Num={group.get('Num')} and holds {len(files)} files")
        rows.extend((number, joined(f.findtext("Path"), f.findtext("Filename"))) for f in files)
    return rows


def read_json(path):
    with open(path, "rb") as data:
        document = json.loads(data.read().decode("utf-8"))
    rows = []
    for group in document["Export"]:
        number = int(group["GroupId"])
        files = group["Duplicates"]
        if int(group["Num"]) != len(files):
            raise ValueError(f"group {number} says Num={group['Num']} and holds {len(files)} files")
        rows.extend((number, joined(f["Path"], f["Filename"])) for f in files)
    return rows


READERS = {".csv": read_csv, ".html": read_html, ".xml": read_xml, ".json": read_json}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("export")
    parser.add_argument("--files", choices=("all", "all-but-newest", "none"), required=True)
    args = parser.parse_args()

    groups = expected_groups(args.tree)
    if args.files == "none":
        wanted = []
    elif args.files == "all":
        wanted = [sorted(shown(e.path) for e in group) for group in groups]
    else:
        wanted = []
        for group in groups:
            newest = max(group, key=lambda e: e.mtime)
            if sum(e.mtime == newest.mtime for e in group) > 1:
                sys.exit(f"ambiguous tree: two newest files in the group of {shown(newest.path)!r}")
            wanted.append(sorted(shown(e.path) for e in group if e is not newest))

    rows = READERS[os.path.splitext(args.export)[1].lower()](args.export)
    found = {}
    for number, path in rows:
        found.setdefault(number, []).append(path)
    problems = []
    if sorted(found) != list(range(1, len(found) + 1)):
        problems.append(f"groups are numbered {sorted(found)}, not 1..{len(found)}")
    got = sorted(sorted(paths) for paths in found.values())
    if got != sorted(wanted):
        missing = [g for g in sorted(wanted) if g not in got]
        extra = [g for g in got if g not in wanted]
        problems.append(f"groups expected but not exported: {missing!r}")
        problems.append(f"groups exported but not expected: {extra!r}")
    for problem in problems:
        print(f"{args.export}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
