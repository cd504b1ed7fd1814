#!/usr/bin/env python3
"""A loopback web server whose pages never end or inflate without bound.

    hostile_server.py COPIES PORT_FILE

Serves a home page linking COPIES of each hostile page and two ordinary pages:
  /endless<i>.html   chunked HTML that never ends
  /unending<i>.html  HTML without a length on a connection that is never closed
  /bomb<i>.html      a small gzip body that inflates to 1 GiB of zeros
Writes the port it listens on to PORT_FILE, then serves until killed.
"""

import os
import socketserver
import sys
import zlib

BLOCK = 0x10000
BOMB_ZEROS = 1 << 30


def gzipped_zeros(count):
    packer = zlib.compressobj(9, zlib.DEFLATED, 16 + 15)
    block = bytes(1 << 20)
    parts = [packer.compress(block) for _ in range(count // len(block))]
    parts.append(packer.flush())
    return b"".join(parts)


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        while True:
            line = self.rfile.readline()
            if not line:
                return
            parts = line.split()
            target = parts[1].decode() if len(parts) > 1 else "/"
            while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                pass
            if not self.answer(target):
                return

    def page(self, body, extra=b""):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + extra +
                         b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def answer(self, target):
        """Writes the response to `target`; False when the connection must end."""
        copies = self.server.copies
        try:
            if target == "/":
                links = "".join('<a href="%s%d.html">%s</a> ' % (kind, i, kind)
                                for i in range(copies) for kind in ("endless", "unending", "bomb"))
                self.page(('<html><body>%s<a href="a.html">a</a> <a href="b.html">b</a></body></html>'
                           % links).encode())
            elif target.startswith("/endless"):
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                 b"Transfer-Encoding: chunked\r\n\r\n")
                chunk = b"%x\r\n" % BLOCK + b"x" * BLOCK + b"\r\n"
                while True:
                    self.wfile.write(chunk)
            elif target.startswith("/unending"):
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")
                while True:
                    self.wfile.write(b"y" * BLOCK)
            elif target.startswith("/bomb"):
                self.page(self.server.bomb, b"Content-Encoding: gzip\r\n")
            elif target in ("/a.html", "/b.html"):
                self.page(b"<html><body>ordinary " + target.encode() + b"</body></html>")
            else:
                self.wfile.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            self.wfile.flush()
            return True
        except (BrokenPipeError, ConnectionResetError):
            return False


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client hanging up on an endless body is the point


def main():
    copies, port_file = int(sys.argv[1]), sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.copies = copies
    server.bomb = gzipped_zeros(BOMB_ZEROS)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    # Renamed into place, so the waiting script never reads half a number.
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
