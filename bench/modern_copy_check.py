#!/usr/bin/env python3
"""Counts what an offline copy holds and how many of its local references lead nowhere.

usage: modern_copy_check.py <copy folder> <origin of the copied site, e.g. http://127.0.0.1:8080>
Prints: pages <n> fonts <n> images <n> references <n> broken <n>
References are read the same way from any copy: the href/src/srcset/poster/data
attributes of every saved page and the url(...) and @import texts of its style blocks,
style attributes and saved style sheets. A reference is local when it has no scheme and
does not start with "//", or when it names the copied site itself; a local reference is
broken when it names the copied site (the copy would need the live site, as a link to a
page the site does not have does in either copy) or when no file (or folder with an
index.html) is found at its path inside the copy. Other sites' addresses are links out."""
import html.parser
import os
import re
import sys
import urllib.parse

FONTS = (".woff", ".woff2", ".ttf", ".otf", ".eot")
IMAGES = (".png", ".gif", ".jpg", ".jpeg", ".jpe", ".webp", ".avif", ".svg", ".svgz", ".ico", ".bmp", ".tif", ".tiff")
CSS_URL = re.compile(r"""url\(\s*(['"]?)(.*?)\1\s*\)|@import\s+(['"])(.*?)\3""", re.I | re.S)


def srcset(value):
    return [part.strip().split()[0] for part in value.split(",") if part.strip()]


class References(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        self.in_style = tag == "style"
        for key, value in attrs:
            if not value:
                continue
            if key in ("href", "src", "poster", "data", "background") and not (tag == "a" and key != "href"):
                self.found.append(value.strip())
            elif key in ("srcset", "imagesrcset"):
                self.found.extend(srcset(value))
            elif key == "style":
                self.found.extend(css_references(value))

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.found.extend(css_references(data))


def css_references(text):
    return [(m.group(2) if m.group(2) is not None else m.group(4)).strip() for m in CSS_URL.finditer(text)]


def broken(source, ref, origin):
    if not ref or ref.startswith("#"):
        return None
    if ref.startswith("//") or urllib.parse.urlsplit(ref).scheme:
        return True if urllib.parse.urljoin("http:", ref).startswith(origin) else None
    path = urllib.parse.unquote(ref.replace("\\", "/").split("#")[0].split("?")[0])
    if not path:
        return None
    target = os.path.normpath(os.path.join(os.path.dirname(source), path))
    return not (os.path.isfile(target) or os.path.isfile(os.path.join(target, "index.html")))


def main(folder, origin):
    pages = fonts = images = references = missing = 0
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            lower = name.lower()
            fonts += lower.endswith(FONTS)
            images += lower.endswith(IMAGES)
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            if lower.endswith((".html", ".htm")):
                pages += 1
                parser = References()
                parser.feed(text)
                found = parser.found
            elif lower.endswith(".css"):
                found = css_references(text)
            else:
                continue
            for ref in found:
                state = broken(path, ref, origin)
                if state is not None:
                    references += 1
                    missing += state
    print(f"pages {pages} fonts {fonts} images {images} references {references} broken {missing}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2].rstrip("/"))
