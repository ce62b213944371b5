#!/usr/bin/env python3
"""Which folder includes which folder's headers, with counts: one line per (from, to) pair.

Usage: tools/folder_graph.py [COMMIT]   (default: the working tree)

Each `#include "X"` of a .h/.cpp file of a library or program folder (not tests/, bench/, tools/) is
resolved by the header's file name to the folder that holds it (the including file's own folder first).
Engine/ with its Base/, Graphics/ and Platform/ counts as one folder, as does game/design with its menus;
the engine's interface toolkit (Engine/MWin) is a library of its own, which the network half and the match
core do not link, so it stands above them.
Includes within one folder are left out; "(upward)" marks an include of a higher layer than the
including folder's in today's order of the libraries (LAYERS).
"""
import collections
import os
import re
import subprocess
import sys

# Lowest first, as the libraries link (CMakeLists.txt, README's layout).
LAYERS = ["Engine", "online", "net/wire", "net/peer", "net/nat", "net/lobbyserver", "net/facilitator", "net/pregame",
          "net/direct", "net/lobby", "net/session", "game/match", "Engine/MWin", "game/design", "game/players",
          "game/netmatch", "game/screens", "game/program"]
SKIP = ("tests/", "bench/", "tools/", "cmake/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "Engine":
        return "Engine/MWin" if parts[1:2] == ["MWin"] and len(parts) > 2 else "Engine"
    if parts[0] in ("online", "launcher"):
        return parts[0]
    return "/".join(parts[:2])


def files(commit):
    if commit:
        names = subprocess.run(["git", "ls-tree", "-r", "--name-only", commit], capture_output=True, text=True,
                               check=True).stdout.split()
    else:
        names = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split()
    names = [n for n in names if n.endswith((".h", ".cpp")) and not n.startswith(SKIP) and "/" in n]
    for n in names:
        if commit:
            text = subprocess.run(["git", "show", f"{commit}:{n}"], capture_output=True, text=True,
                                  errors="replace").stdout
        else:
            with open(n, errors="replace") as f:
                text = f.read()
        yield n, text


def main():
    commit = sys.argv[1] if len(sys.argv) > 1 else None
    sources = dict(files(commit))
    where = collections.defaultdict(set)
    for n in sources:
        where[os.path.basename(n)].add(folder_of(n))
    counts = collections.Counter()
    for n, text in sources.items():
        own = folder_of(n)
        for inc in INCLUDE.findall(text):
            homes = where.get(os.path.basename(inc))
            if not homes:
                continue  # a system or generated header
            to = own if own in homes else sorted(homes)[0]
            if to != own:
                counts[(own, to)] += 1
    rank = {f: i for i, f in enumerate(LAYERS)}
    for (a, b), c in sorted(counts.items(), key=lambda kv: (rank.get(kv[0][0], 99), kv[0][0], -kv[1])):
        up = " (upward)" if a in rank and b in rank and rank[b] > rank[a] else ""
        print(f"{a} -> {b}: {c}{up}")


if __name__ == "__main__":
    main()
