#!/usr/bin/python3
"""A scripted FTP server for what real servers seldom do. Serves one control connection on 127.0.0.1
with a free port and then exits.

Usage: ftp_script_server.py SCENARIO
Prints "PORT <n>" on stdout once listening.
"""
import socket
import sys
import time

SCENARIO = sys.argv[1]
PAYLOAD = b"scripted payload \x00\x01\x02 " * 40
DEFAULT_LISTING = (
    b"12-16-26  10:00PM                 4321 dos.pak\r\n"
    b"-rw-r--r--   1 ftp      ftp          1234 Dec 16 10:00 twice.pak\r\n"
    b"drwxr-xr-x   2 ftp      ftp          4096 Dec 16 10:00 other\r\n"
    b"-rw-r--r--   1 ftp      ftp          5678 Dec 16 10:00 twice.pak.old\r\n")
# Listings whose sizes do not belong to "scripted.pak" of the current folder; its retrieval then sends
# the whole payload.
LISTINGS = {
    "listing_other_folder":
        b"-rw-r--r--   1 ftp      ftp           %d Dec 16 10:00 scripted.pak\r\n"
        b"\r\n"
        b"sub:\r\n"
        b"-rw-r--r--   1 ftp      ftp            99 Dec 16 10:00 scripted.pak\r\n" % len(PAYLOAD),
    "listing_longer_name":
        b"-rw-r--r--   1 ftp      ftp           %d Dec 16 10:00 scripted.pak\r\n"
        b"-rw-r--r--   1 ftp      ftp            99 Dec 16 10:00 CAscripted.pak\r\n" % len(PAYLOAD),
    "listing_link":
        b"lrwxrwxrwx   1 ftp      ftp            17 Dec 16 10:00 scripted.pak -> real/scripted.pak\r\n",
    # The size of another folder's file of the same name; the client changes folder before retrieving.
    "listing_then_cwd":
        b"-rw-r--r--   1 ftp      ftp            99 Dec 16 10:00 scripted.pak\r\n",
}


class Session:
    def __init__(self, control):
        self.control = control
        self.buffer = b""
        self.passive = None
        self.active = None

    def send(self, text):
        self.control.sendall(text.encode("latin-1") if isinstance(text, str) else text)

    def command(self):
        while b"\r\n" not in self.buffer:
            chunk = self.control.recv(4096)
            if not chunk:
                return None, None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        verb, _, arg = line.decode("latin-1").partition(" ")
        return verb.upper(), arg

    def open_passive(self, named_address):
        self.passive = socket.socket()
        self.passive.bind(("127.0.0.1", 0))
        self.passive.listen(1)
        port = self.passive.getsockname()[1]
        self.send("227 Entering Passive Mode (%s,%d,%d).\r\n" % (named_address.replace(".", ","), port // 256, port % 256))

    def data_connection(self, source="127.0.0.1"):
        if self.passive is not None:
            connection, _ = self.passive.accept()
            self.passive.close()
            self.passive = None
            return connection
        connection = socket.socket()
        connection.bind((source, 0))
        connection.connect(self.active)
        return connection


def serve(session):
    greeting = {"closed_midreply": "220-Welcome\r\n220-more to co", "stall_greeting": None}
    text = greeting.get(SCENARIO, "220 Scripted server\r\n")
    if text is None:
        time.sleep(30)
        return
    if SCENARIO == "combined":
        # A greeting in pieces whose first line quotes its own code followed by a space: only the line
        # that starts with "220 " ends it.
        for piece in ("220-Scripted server, 220 slots free\r\n", "220-  226 inside\r\n", "220 ready\r\n"):
            session.send(piece)
            time.sleep(0.1)
    else:
        session.send(text)
    if SCENARIO == "closed_midreply":
        return
    while True:
        verb, arg = session.command()
        if verb is None:
            return
        if verb == "USER":
            session.send("331 Password required\r\n")
        elif verb == "PASS":
            session.send("230 Logged in\r\n")
        elif verb == "REST":
            session.send("502 REST not implemented\r\n" if SCENARIO == "norest" else "350 Restarting\r\n")
        elif verb == "TYPE":
            session.send("200 Type set\r\n")
        elif verb == "PWD":
            session.send('257 "/" is the current folder\r\n')
        elif verb == "CWD":
            session.send("250 Folder changed\r\n")
        elif verb == "QUIT":
            session.send("221 Bye\r\n")
            return
        elif verb == "PASV":
            if SCENARIO in ("active_foreign", "active_silent"):
                session.send("502 No passive mode\r\n")
            else:
                # Names another address: the client must still connect to the control address.
                session.open_passive("10.1.2.3" if SCENARIO == "combined" else "127.0.0.1")
        elif verb == "PORT":
            numbers = [int(n) for n in arg.split(",")]
            session.active = (".".join(str(n) for n in numbers[:4]), numbers[4] * 256 + numbers[5])
            if SCENARIO == "active_foreign":
                # Someone else connects to the client's data port first.
                foreign = socket.socket()
                foreign.bind(("127.0.0.2", 0))
                foreign.connect(session.active)
                foreign.sendall(b"FOREIGN DATA")
                foreign.close()
            session.send("200 PORT command successful\r\n")
        elif verb == "RETR":
            retrieve(session)
        elif verb == "LIST":
            session.send("150 Here comes the listing\r\n")
            data = session.data_connection()
            data.sendall(LISTINGS.get(SCENARIO, DEFAULT_LISTING))
            data.close()
            session.send("226 Transfer complete\r\n")
        else:
            session.send("500 Unknown command\r\n")


def retrieve(session):
    if SCENARIO == "combined":
        data = session.data_connection()
        session.send("150 Opening data connection\r\n226 Transfer complete\r\n")
        data.sendall(PAYLOAD)
        data.close()
    elif SCENARIO in LISTINGS:
        session.send("150 Opening data connection\r\n")
        data = session.data_connection()
        data.sendall(PAYLOAD)
        data.close()
        session.send("226 Transfer complete\r\n")
    elif SCENARIO == "226intext":
        session.send("150 Opening BINARY mode data connection (226 bytes)\r\n")
        data = session.data_connection()
        data.sendall(PAYLOAD)
        data.close()
        time.sleep(0.2)
        session.send("226 Transfer complete\r\n")
    elif SCENARIO == "stall_data":
        session.send("150 Opening data connection\r\n")
        data = session.data_connection()
        data.sendall(PAYLOAD[:100])
        time.sleep(30)
    elif SCENARIO == "active_foreign":
        session.send("150 Opening data connection\r\n")
        data = session.data_connection()
        data.sendall(PAYLOAD)
        data.close()
        session.send("226 Transfer complete\r\n")
    elif SCENARIO == "active_silent":
        # Announces the transfer but never connects to the client's data port.
        session.send("150 Opening data connection\r\n")
    else:
        session.send("550 No such file\r\n")


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    control, _ = listener.accept()
    try:
        serve(Session(control))
    except (BrokenPipeError, ConnectionResetError):
        pass
    finally:
        control.close()


if __name__ == "__main__":
    main()
