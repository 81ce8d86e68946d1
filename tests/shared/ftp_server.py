#!/usr/bin/python3
"""A real FTP server for the client's tests: pyftpdlib on 127.0.0.1 with a free port, serving one folder.

Usage: ftp_server.py ROOT USER PASSWORD [--no-pasv] [--slow BYTES_PER_SECOND] [--address A] [--port N]
Listens on 127.0.0.1 and a free port unless --address (another loopback address) and --port say otherwise.
Prints "PORT <n>" on stdout once listening, then serves until terminated.

The handler adds what the maker's servers do and pyftpdlib's defaults lack: REST is accepted in ASCII
mode too (the client sends it right after logging in), the greeting has several lines, and a transfer is
always announced with 150 (pyftpdlib says 125 when the data connection is already open).
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class MakersHandler(FTPHandler):
    no_pasv = False

    def handle(self):
        # A greeting of several lines; an inner line repeats the code with a hyphen.
        self.on_connect()
        if not self._closed and not self._closing:
            self.push("220-Velmo update server\r\n220-Packs for every product\r\n")
            self.respond("220 Welcome")

    def ftp_REST(self, line):
        saved = self._current_type
        self._current_type = "i"
        try:
            super().ftp_REST(line)
        finally:
            self._current_type = saved

    def ftp_PASV(self, line):
        if self.no_pasv:
            self.respond("502 Passive mode not offered.")
            return
        super().ftp_PASV(line)

    def respond(self, resp, logfun=None):
        if resp.startswith("125 "):
            resp = "150 " + resp[4:]
        super().respond(resp)


def main():
    logging.basicConfig(level=logging.WARNING)
    root, user, password = sys.argv[1:4]
    options = sys.argv[4:]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    MakersHandler.authorizer = authorizer
    MakersHandler.no_pasv = "--no-pasv" in options
    if "--slow" in options:
        dtp = ThrottledDTPHandler
        dtp.read_limit = int(options[options.index("--slow") + 1])
        dtp.write_limit = dtp.read_limit
        MakersHandler.dtp_handler = dtp
    address = options[options.index("--address") + 1] if "--address" in options else "127.0.0.1"
    port = int(options[options.index("--port") + 1]) if "--port" in options else 0
    server = FTPServer((address, port), MakersHandler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
