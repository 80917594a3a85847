#!/usr/bin/env python3
"""Prints which folder of the source tree includes which.

Every quoted #include of every .cpp and .h is resolved to a file of the tree
(beside the including file, then from the root, then from the tests' and the
content program's own include folders) and counted as one edge from the
including file's top folder to the included file's top folder. Includes
within one folder are left out.

    tools/include_graph.py              every edge: "from -> to  (count)"
    tools/include_graph.py core         the edges out of core/ and into it
    tools/include_graph.py core render  the files behind one edge
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["core", "platform", "render", "audio", "game", "ui", "editor", "app",
           "content", "tools", "tests", "fuzz", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def resolve(path, source):
    here = os.path.dirname(source)
    for base in (here, ROOT, os.path.join(ROOT, "tests"), os.path.join(ROOT, "content")):
        candidate = os.path.normpath(os.path.join(base, path))
        if os.path.isfile(candidate):
            return candidate
    return None


def top_folder(path):
    return os.path.relpath(path, ROOT).split(os.sep)[0]


def edges():
    found = defaultdict(list)  # (from, to) -> [(file, included)]
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                source = os.path.join(dirpath, name)
                with open(source, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(m.group(1), source)
                        if not target:
                            continue
                        a, b = folder, top_folder(target)
                        if a != b:
                            found[(a, b)].append((os.path.relpath(source, ROOT), m.group(1)))
    return found


def main(args):
    found = edges()
    order = {f: i for i, f in enumerate(FOLDERS)}
    keys = sorted(found, key=lambda k: (order.get(k[0], 99), order.get(k[1], 99)))
    if len(args) == 2:
        for source, included in sorted(found.get((args[0], args[1]), [])):
            print(f"{source}: {included}")
        return 0
    for a, b in keys:
        if args and args[0] not in (a, b):
            continue
        print(f"{a:>8} -> {b:<8} ({len(found[(a, b)])})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
