#!/usr/bin/env python3
"""Makes files with hostile names, then reads the four exports of them back
with readers of the standard library and of other projects.

  read_exports.py make DIR MANIFEST
      creates the files and writes one line per file: hex folder, hex name
  read_exports.py check MANIFEST CSV HTML XML JSON
      exits 0 when every reader gets every name back
"""
import csv
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import html5lib  # python3-html5lib

NAMES = [b'q"uote', b'com,ma', b'semi;colon', b'cr\rx', b'lf\nx', b'tab\tx', b'lt<amp&gt>',
         b'cdata]]>end', b'c0\x01ctl', 'c1\x85ctl'.encode(), 'emoji\U0001F600'.encode(), b'bad\xff\xfebytes', b'Case', b'case']


def make(root, manifest):
    files = [(root, name) for name in NAMES]
    # A path near the 4,096-byte limit.
    deep = root
    while 4090 - len(deep) - 1 > 250:
        deep = os.path.join(deep, b'd' * 200)
    os.makedirs(deep)
    files.append((deep, b'x' * (4090 - len(deep) - 1)))
    with open(manifest, 'w') as out:
        for folder, name in files:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(b'1')
            out.write(folder.hex() + ' ' + name.hex() + '\n')


def forbidden_in_xml(c):
    o = ord(c)
    return (o < 0x20 and c not in '\t\n\r') or o in (0xFFFE, 0xFFFF)


def forbidden_in_html(c):
    return forbidden_in_xml(c) or 0x7F <= ord(c) <= 0x9F


def replaced(pairs, forbidden):
    return [(''.join('\ufffd' if forbidden(c) else c for c in f), ''.join('\ufffd' if forbidden(c) else c for c in n))
            for f, n in pairs]


def check(manifest, csv_path, html_path, xml_path, json_path):
    want = []
    for line in open(manifest):
        folder, name = line.split()
        want.append((bytes.fromhex(folder).decode('utf-8', 'replace'), bytes.fromhex(name).decode('utf-8', 'replace')))
    failures = []

    def expect(reader, got, expected):
        if got != expected:
            failures.append('%s: %r != %r' % (reader, got, expected))

    with open(csv_path, encoding='utf-16', newline='') as f:
        rows = list(csv.reader(f))
    expect('csv widths', sorted(set(len(r) for r in rows)), [9])
    expect('csv', [(r[1], r[2]) for r in rows[1:]], want)

    with open(json_path, encoding='utf-8') as f:
        doc = json.load(f)
    expect('json', [(d['Path'], d['Filename']) for g in doc['Export'] for d in g['Duplicates']], want)

    lint = subprocess.run(['xmllint', '--noout', xml_path], capture_output=True)
    expect('xmllint', lint.returncode, 0)
    root = ET.parse(xml_path).getroot()
    for group in root.findall('Group'):
        expect('xml Num', int(group.get('Num')), len(group.findall('Duplicate')))
    expect('xml', [(d.findtext('Path'), d.findtext('Filename')) for d in root.iter('Duplicate')],
           replaced(want, forbidden_in_xml))

    with open(html_path, 'rb') as f:
        page = html5lib.parse(f, treebuilder='etree', namespaceHTMLElements=False, transport_encoding='utf-8')
    rows = [tr for tr in page.iter('tr') if tr.get('class') != 'header']
    expect('html widths', sorted(set(len(tr.findall('td')) for tr in rows)), [9])
    expect('html', [(tr.findall('td')[1].text or '', tr.findall('td')[2].text or '') for tr in rows],
           replaced(want, forbidden_in_html))
    tidy = subprocess.run(['tidy', '-e', '-q', html_path], capture_output=True)
    expect('tidy errors', tidy.returncode < 2, True)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(os.fsencode(sys.argv[2]), sys.argv[3])
        sys.exit(0)
    sys.exit(check(*sys.argv[2:7]))
