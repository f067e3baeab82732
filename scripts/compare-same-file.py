#!/usr/bin/env python3
"""Identical-files groups of identical_scan beside `jdupes -r -H -z` on copies
(cp -a, links kept) of real data trees, with 1 and 8 threads and the folders in
both orders. jdupes never follows links, so the scan's groups are compared with
links set aside; a link the scan groups must point outside the copied folders
(it stands for a file jdupes cannot see). Also checked on every run: no file
(device, inode) in two groups, no group holding two paths of one file unless
both are names of a hard-linked file, and a second scan reading no content.

With --in-place the trees are searched where they are, not copied (for trees
made to be searched, such as those of scripts/make-identical-tree.py).

Usage: scripts/compare-same-file.py [--scan BIN] [--in-place] [TREE...]
(default trees: a few folders of /usr/share; BIN: build/bench/bench/identical_scan,
build/release/bench/identical_scan or build/test/bench/identical_scan)
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

DEFAULT_TREES = ["/usr/share/doc", "/usr/share/vim", "/usr/share/man", "/usr/share/zoneinfo",
                 "/usr/share/maven-repo", "/usr/share/java", "/usr/share/icons", "/usr/share/perl5"]


def groups_of(output):
    groups, group = [], []
    for line in output.split(b"\n"):
        if line:
            group.append(os.fsdecode(line))
        elif group:
            groups.append(group)
            group = []
    if group:
        groups.append(group)
    return groups


def canonical(groups, drop=lambda path: False):
    result = set()
    for group in groups:
        kept = tuple(sorted(p for p in group if not drop(p)))
        if len(kept) >= 2:
            result.add(kept)
    return result


def under(path, roots):
    return any(path == r or path.startswith(r + "/") for r in roots)


def check_each_file_once(groups, roots):
    faults = []
    group_of = {}
    for index, group in enumerate(groups):
        seen = set()
        for path in group:
            st = os.stat(path)
            key = (st.st_dev, st.st_ino)
            if os.path.islink(path) and under(os.path.realpath(path), roots):
                faults.append("link to a scanned file grouped: " + path)
            if group_of.setdefault(key, index) != index:
                faults.append("in two groups: " + path)
            hard = not os.path.islink(path) and st.st_nlink > 1
            if key in seen and not hard:
                faults.append("twice in one group: " + path)
            seen.add(key)
    return faults


def run_scan(scan, roots, threads, home, keep_cache=False):
    if not keep_cache and os.path.exists(home):
        shutil.rmtree(home)
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
               XDG_CACHE_HOME=home + "/cache", ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([scan, "--threads", str(threads)] + roots, env=env, capture_output=True, check=True)
    figures = done.stderr.decode(errors="replace").strip().splitlines()[-1]
    return groups_of(done.stdout), figures


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--scan", default=None)
    parser.add_argument("--in-place", action="store_true")
    parser.add_argument("trees", nargs="*", default=DEFAULT_TREES)
    args = parser.parse_args()
    scan = args.scan
    if scan is None:
        for build in ("bench", "release", "test"):
            candidate = os.path.join(here, "..", "build", build, "bench", "identical_scan")
            if os.access(candidate, os.X_OK):
                scan = candidate
                break
    if scan is None or shutil.which("jdupes") is None:
        sys.exit("needs identical_scan (-DZENTROVO_BENCH=ON) and jdupes")

    work = tempfile.mkdtemp()
    try:
        roots = []
        for tree in args.trees:
            if os.path.isdir(tree) and args.in_place:
                roots.append(os.path.abspath(tree))
            elif os.path.isdir(tree):
                copy = os.path.join(work, "tree", tree.strip("/").replace("/", "_"))
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                subprocess.run(["cp", "-a", tree, copy], check=True)
                roots.append(copy)
        files = sum(len(f) for r in roots for _, _, f in os.walk(r))
        links = sum(1 for r in roots for d, dirs, f in os.walk(r) for n in f + dirs
                    if os.path.islink(os.path.join(d, n)))
        print(f"{'searching' if args.in_place else 'copied'} {len(roots)} trees: {files} entries that are not folders, {links} links")

        jdupes = subprocess.run(["jdupes", "-r", "-H", "-z", "-q"] + roots, capture_output=True, check=True)
        expected = canonical(groups_of(jdupes.stdout))
        print(f"jdupes -r -H -z: {len(expected)} groups")

        failed = False
        raw_first = None
        home = os.path.join(work, "home")
        for threads in (1, 8):
            for reverse in (False, True):
                order = list(reversed(roots)) if reverse else roots
                groups, figures = run_scan(scan, order, threads, home)
                raw = canonical(groups)
                linked = sum(1 for g in groups if any(os.path.islink(p) for p in g))
                found = canonical(groups, os.path.islink)
                missing, extra = expected - found, found - expected
                faults = check_each_file_once(groups, roots)
                same = raw_first is None or raw == raw_first
                raw_first = raw_first or raw
                print(f"threads={threads} {'reversed' if reverse else 'in order'}: {len(raw)} groups "
                      f"({linked} with a link to a file outside), {len(found)} with links set aside; "
                      f"missing {len(missing)}, not in jdupes {len(extra)}, faults {len(faults)}, "
                      f"same as first run: {same}\n    {figures}")
                for group in sorted(missing)[:5]:
                    print("    missing:", " ".join(group))
                for group in sorted(extra)[:5]:
                    print("    extra:  ", " ".join(group))
                for fault in faults[:5]:
                    print("    fault:  ", fault)
                failed = failed or bool(missing or extra or faults) or not same
        _, figures = run_scan(scan, roots, 8, home, keep_cache=True)
        print(f"second scan with the cache: {figures}")
        failed = failed or " bytes_read=0 " not in figures
        print("FAILED" if failed else "OK")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
