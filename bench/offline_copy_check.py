#!/usr/bin/env python3
"""Counts the pages of an offline copy whose links and resources all resolve inside it.

usage: offline_copy_check.py <copy folder> <origin of the copied site, e.g. http://127.0.0.1:8080>
Prints: complete <n> pages <n> files <n> bytes <n>
A reference resolves when it is a fragment, a non-web scheme (mailto:, javascript:), or a
relative path (either delimiter) to an existing file, or to a folder with an index.html.
An absolute address of the copied site does not resolve (the copy would need the live
site); absolute addresses of other sites are links out and count as resolved."""
import html.parser
import os
import sys
import urllib.parse

TAGS = {"a": "href", "link": "href", "img": "src", "script": "src", "iframe": "src", "frame": "src"}


class References(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []

    def handle_starttag(self, tag, attrs):
        name = TAGS.get(tag)
        for key, value in attrs:
            if key == name and value:
                self.found.append(value.strip())


def resolves(page, ref, origin):
    if ref.startswith("#"):
        return True
    scheme = urllib.parse.urlsplit(ref).scheme.lower()
    if scheme in ("mailto", "javascript", "data", "tel", "news"):
        return True
    if scheme or ref.startswith("//"):
        return not urllib.parse.urljoin("http:", ref).startswith(origin)
    path = urllib.parse.unquote(ref.replace("\\", "/").split("#")[0].split("?")[0])
    if not path:
        return True
    target = os.path.normpath(os.path.join(os.path.dirname(page), path))
    return os.path.isfile(target) or os.path.isfile(os.path.join(target, "index.html"))


def main(folder, origin):
    complete = pages = files = size = 0
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files += 1
            size += os.path.getsize(path)
            if not name.lower().endswith((".html", ".htm")):
                continue
            pages += 1
            parser = References()
            with open(path, "rb") as f:
                parser.feed(f.read().decode("utf-8", "replace"))
            if all(resolves(path, ref, origin) for ref in parser.found):
                complete += 1
    print(f"complete {complete} pages {pages} files {files} bytes {size}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2].rstrip("/"))
