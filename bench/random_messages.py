#!/usr/bin/env python3
"""Writes a random message file to standard output, from seed argv[1]: headers
of every kind and case, bodies with placeholders, "/ES" and its look-alikes,
and the bytes the line rules treat apart (NUL, bare CR, bare LF, CR after LF,
TAB, 0x1A, lone lead bytes, 32767-byte lines and longer). Most files hold a
few of these only, so that runs get past them as well as stop at them."""
import random
import sys

seed = int(sys.argv[1])
r = random.Random(seed)
names = [b"NEWS", b"news", b"ChAt", b"TECH", b"ADMIN", b"admin", b"SYSOP", b"FRIENDS", b"",
         b"\x82\x60\x82\x61", b"_MAIL_", b"pc98"]
words = [b"hello", b"--", b"\x8a\xbf\x8e\x9a", b"\x83\x41", b"x", b"/ES", b"/es", b"/ES ",
         b"\x81\x5e\x82\x64\x82\x72", b"DW;NEWS;in body", b";", b"\x82;"]
ends = [b"\r\n"] * 12 + [b"\r", b"\n", b"\n\r", b"\r\r\n"]
rare = [b"\0", b"\x1a", b"\t", b"\n", b"\r", b"\x82", b"\x1a\x1a\0", b"\x1aX"]
rate = r.choice([0, 0, 0, 0.002, 0.02, 0.1])
out = bytearray()


def text():
    t = b" ".join(r.choice(words) for _ in range(r.randint(0, 4)))
    if r.random() < rate:
        at = r.randint(0, len(t))
        t = t[:at] + r.choice(rare) + t[at:]
    return t


def line(t):
    out.extend(t)
    out.extend(r.choice(ends) if r.random() < rate * 5 else b"\r\n")


for _ in range(r.randint(0, 60)):
    kind = r.choice([b"DW", b"dw", b"DR", b"Dr", b"DJ", b"dj", b"DM", b"dM", b"DX", b"XD"])
    if kind.upper() == b"DJ":
        line(kind + b";RY01;0;" + r.choice(names) + b";" + text())
    elif r.random() < 0.1:
        line(kind + r.choice([b"", b";", b"\x82"]))
    else:
        line(kind + b";" + r.choice(names) + b";" + text())
    for _ in range(r.randint(0, 12)):
        pick = r.random()
        if pick < 0.25:
            line(b"--")
        elif pick < 0.27:
            line(b"x" * r.choice([32766, 32767, 32767, 32767, 32767, 32768]))
        else:
            line(text())
    if r.random() < 0.93:
        line(r.choice([b"/ES", b"/es", b"/eS"]))
    if r.random() < 0.2:
        line(text())
if r.random() < 0.3 and out.endswith(b"\r\n"):
    del out[-r.choice([1, 2]):]
sys.stdout.buffer.write(bytes(out))
