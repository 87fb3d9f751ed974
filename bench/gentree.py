#!/usr/bin/env python3
"""Makes the benchmark tree: about 100,000 files in about 5,000 directories.

Layout: 50 folders, 10 below each, 9 below each of those (5,050 directories),
files spread evenly over all of them. The mix (fixed seed, so every run gets the
same tree):
  - 90 % ordinary files (txt, dat, cpp, h, htm, gif, bmp, exe, doc, hlp, ini);
  -  5 % types of the standard unnecessary-file template (tmp, bak, old, zip);
  -  5 % types of the standard duplicate template (dll, ico, wav); 15 % of
     these take a name from a pool of 300 shared names, so that about 750 files
     end up in duplicate groups; pool libraries are copies of real libraries
     with version resources when --pe names a folder that has them;
  -  1 % of all files are empty.
Usage: gentree.py DEST [--pe SYSTEM32]
"""
import argparse
import os
import random

ORDINARY = [("txt", 20), ("dat", 15), ("cpp", 10), ("h", 10), ("htm", 8), ("gif", 8),
            ("bmp", 5), ("exe", 4), ("doc", 5), ("hlp", 2), ("ini", 3)]
CLEANUP = [("tmp", 2.0), ("bak", 1.5), ("old", 0.5), ("zip", 1.0)]
DUPLICATE = [("dll", 3.0), ("ico", 1.2), ("wav", 0.8)]
FILES = 100_000
POOL = 300


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dest")
    ap.add_argument("--pe", default="")
    args = ap.parse_args()
    rnd = random.Random(4711)

    pe = []
    for name in ("lz32.dll", "dplay.dll"):
        p = os.path.join(args.pe, name)
        if args.pe and os.path.isfile(p):
            with open(p, "rb") as f:
                pe.append(f.read())

    dirs = []
    for i in range(50):
        a = os.path.join(args.dest, f"Projekt{i:02}")
        dirs.append(a)
        for j in range(10):
            b = os.path.join(a, f"Modul{j}")
            dirs.append(b)
            for k in range(9):
                dirs.append(os.path.join(b, f"Teil{k}"))
    for d in dirs:
        os.makedirs(d, exist_ok=True)

    exts = [e for e, _ in ORDINARY + CLEANUP + DUPLICATE]
    weights = [w for _, w in ORDINARY + CLEANUP + DUPLICATE]
    duplicate_types = {e for e, _ in DUPLICATE}
    for n in range(FILES):
        d = dirs[n % len(dirs)]
        ext = rnd.choices(exts, weights)[0]
        shared = ext in duplicate_types and rnd.random() < 0.15
        name = f"gemeinsam{rnd.randrange(POOL):03}.{ext}" if shared else f"datei{n:06}.{ext}"
        path = os.path.join(d, name)
        if os.path.exists(path):
            continue
        if rnd.random() < 0.01:
            data = b""
        elif shared and ext == "dll" and pe:
            data = pe[rnd.randrange(len(pe))]
        else:
            data = b"x" * rnd.randrange(1, 200)
        with open(path, "wb") as f:
            f.write(data)
    print(f"{args.dest}: {len(dirs)} directories, about {FILES} files")


if __name__ == "__main__":
    main()
