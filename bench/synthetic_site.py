#!/usr/bin/env python3
"""Writes a synthetic website of N pages for the scaling benchmarks.

Page i is f<i // 100>/p<i % 100>.html (folders of 100). It links to its ten children
10i+1..10i+10 (so every page is reached in few steps and many can be fetched at once),
its parent, the pages before and after it, the first page of its folder, the home page,
six pages spread over the whole site and one style sheet shared by all: about 21 links,
some of them to pages already met, as on a real site. The same N always gives the same
bytes.

    bench/synthetic_site.py <folder> <pages>
"""
import os
import sys


def page_path(i):
    return f"f{i // 100:05d}/p{i % 100:02d}.html"


def page(i, n):
    targets = [10 * i + k for k in range(1, 11) if 10 * i + k < n]
    targets += [(i - 1) // 10 if i else 0, max(i - 1, 0), min(i + 1, n - 1), i - i % 100, 0]
    targets += [(i * 7919 + k * 104729) % n for k in range(6)]
    links = "\n".join(f'<li><a href="/{page_path(t)}">Page {t}</a></li>' for t in targets)
    text = f"Page {i} of a synthetic site. " * 20
    return (f'<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Page {i}</title>\n'
            f'<link rel="stylesheet" href="/style.css"></head>\n'
            f"<body><h1>Page {i}</h1><p>{text}</p>\n<ul>\n{links}\n</ul></body></html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, n = sys.argv[1], int(sys.argv[2])
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "style.css"), "w") as out:
        out.write("body { font-family: sans-serif; }\n")
    with open(os.path.join(root, "index.html"), "w") as out:
        out.write(f'<html><head><title>Home</title></head><body><a href="/{page_path(0)}">Start</a></body></html>\n')
    for i in range(n):
        path = os.path.join(root, page_path(i))
        if i % 100 == 0:
            os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(page(i, n))


if __name__ == "__main__":
    main()
