#!/usr/bin/env python3
"""A listener on a local socket where Lenmoss looks for its running instance,
as another program (or another user's) could put one: it marks a lock file
naming itself and notes every byte it is sent.

usage: instancelistener.py SOCKET LOCK LOG MODE
  MODE  takes:   reads a whole message and answers as Lenmoss does
        never:   accepts and never reads
        garbage: reads, then answers with garbage
Prints "ready" once it listens; runs until it is killed.
"""
import os
import socket
import sys


def main():
    path, lock, log, mode = sys.argv[1:5]
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o777)
    server.listen(64)
    # As QLockFile writes it: the process, the program's name, the host.
    program = os.path.basename(os.readlink("/proc/self/exe"))
    with open(lock, "w") as f:
        f.write("%d\n%s\n%s\n" % (os.getpid(), program, socket.gethostname()))
    os.chmod(lock, 0o644)
    open(log, "wb").close()
    os.chmod(log, 0o666)
    print("ready", flush=True)
    held = []
    while True:
        client, _ = server.accept()
        if mode == "never":
            held.append(client)
            continue
        client.settimeout(5)
        received = b""
        try:
            while not received.startswith(b"\n") and b"\n\n" not in received:
                piece = client.recv(65536)
                if not piece:
                    break
                received += piece
        except OSError:
            pass
        with open(log, "ab") as f:
            f.write(received)
        try:
            client.sendall(b"ok\n" if mode == "takes" else b"\x00\xffHTTP/1.1 200 OK\r\n\r\n")
        except OSError:
            pass
        client.close()


if __name__ == "__main__":
    main()
