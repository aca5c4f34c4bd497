#!/usr/bin/env python3
"""Local clients that misbehave towards a running Lenmoss, as another program
on the machine could: on its instance socket and on its media controls.
Each attack prints what it saw as "name value" lines, then hands over
ATTACK_OVER as a second start would (the window has then been given all
the attack left for it) and exits.

usage: hostileclient.py flood SOCKET
       hostileclient.py stall SOCKET
       hostileclient.py handovers SOCKET COUNT LAST
       hostileclient.py uri SOCKET BUSNAME LENGTH
"""
import os
import socket
import sys
import time

ATTACK_OVER = "/hostile-client/attack-over"


def connect(path):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.connect(path)
    return client


def flood(path):
    # Ten messages of a megabyte of junk names, a hundred clients at once
    # each sending junk, and one stream that never ends: how much it could
    # send before it was cut off.
    junk = b"".join(b"/no/such/place/%d\n" % i for i in range(60000))[: 1024 * 1024 - 64]
    for _ in range(10):
        c = connect(path)
        try:
            c.sendall(junk)
        except OSError:
            pass
        c.close()
    many = []
    for _ in range(100):
        try:
            c = connect(path)
            c.setblocking(False)
            many.append(c)
        except OSError:
            pass
    for c in many:
        try:
            c.send(junk[:200000])
        except OSError:
            pass
    for c in many:
        c.close()
    endless = connect(path)
    endless.settimeout(5)
    piece = b"x" * (1024 * 1024)
    sent = 0
    try:
        while sent < 512 * 1024 * 1024:
            sent += endless.send(piece)
    except OSError:
        pass
    print("endless_mb %d" % (sent >> 20))


def stall(path):
    # Twenty clients that start a message and never finish it, one that
    # says nothing at all: how long the last of them is kept.
    clients = []
    for i in range(21):
        c = connect(path)
        if i:
            c.sendall(b"/half/a/name")
        clients.append(c)
    started = time.monotonic()
    longest = 0.0
    for c in clients:
        c.settimeout(30)
        try:
            while c.recv(4096):
                pass
        except OSError:
            pass
        longest = max(longest, time.monotonic() - started)
        c.close()
    print("held_s %.2f" % longest)


def handovers(path, count, last):
    # As fast as hand-overs come from a script starting the program in a
    # loop: each names a file that is not there, the last a recording.
    answered = 0
    started = time.monotonic()
    for i in range(count):
        name = last if i == count - 1 else "/no/such/lesson-%d.mp3" % i
        c = connect(path)
        c.settimeout(5)
        try:
            c.sendall(name.encode() + b"\n\n")
            reply = b""
            while not reply.endswith(b"\n"):
                piece = c.recv(16)
                if not piece:
                    break
                reply += piece
            answered += reply == b"ok\n"
        except OSError:
            pass
        c.close()
    print("answered %d" % answered)
    print("seconds %.2f" % (time.monotonic() - started))


def uri(bus_name, length):
    # OpenUri with an address of `length` characters on the session bus.
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = "file:///" + "a" * (length - 8)
    started = time.monotonic()
    try:
        bus.call_sync(bus_name, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "OpenUri",
                      GLib.Variant("(s)", (address,)), None, Gio.DBusCallFlags.NONE, 20000, None)
        print("reply ok")
    except GLib.Error as error:
        print("reply %s" % Gio.DBusError.get_remote_error(error))
    print("seconds %.2f" % (time.monotonic() - started))


def attack_over(path):
    # Taken after everything the attack sent: the channel keeps the order.
    c = connect(path)
    c.settimeout(10)
    c.sendall(ATTACK_OVER.encode() + b"\n\n")
    reply = b""
    try:
        while not reply.endswith(b"\n"):
            piece = c.recv(16)
            if not piece:
                break
            reply += piece
    except OSError:
        pass
    print("over %s" % ("taken" if reply == b"ok\n" else "refused"))


def main():
    attack, path = sys.argv[1], sys.argv[2]
    if attack == "flood":
        flood(path)
    elif attack == "stall":
        stall(path)
    elif attack == "handovers":
        handovers(path, int(sys.argv[3]), sys.argv[4])
    elif attack == "uri":
        uri(sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown attack " + attack)
    attack_over(path)
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
