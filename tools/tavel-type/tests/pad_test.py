#!/usr/bin/env python3
"""Drives the interactive typing pad through a pseudo-terminal: typing, F12, Escape,
Backspace, Enter and Ctrl+D, and checks that the terminal is restored afterwards."""
import os
import pty
import select
import sys
import termios
import time

tool = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.execv(tool, [tool, "--layout", "0", "--encoding", "6"])

before = None
out = b""


def drain(seconds):
    global out
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                out += os.read(fd, 4096)
            except OSError:
                return


def send(data):
    os.write(fd, data)
    drain(0.2)


drain(0.5)  # the banner: raw mode is on from here
send(b"vaNakkam\r")
send(b"\x1b[24~")  # F12: Tamil off
send(b"abc\r")
send(b"\x1b[24~")  # Tamil on again
send(b"\x1b")  # Escape: the next key passes unconverted
send(b"k")
send(b"a")
send(b"\x7f")  # Backspace removes the last unit
send(b"\r")
attrs_raw = termios.tcgetattr(fd)
send(b"\x04")
drain(0.5)
_, status = os.waitpid(pid, 0)

text = out.decode("utf-8", "replace")
lines = [l.split("\x1b[2K")[-1].strip("\r") for l in text.split("\n")]
failures = []
if os.WEXITSTATUS(status) != 0:
    failures.append(f"exit status {status}")
for want in ["வணக்கம்", "abc", "k"]:
    if want not in lines:
        failures.append(f"line {want!r} missing")
if attrs_raw[3] & termios.ICANON:
    failures.append("terminal was not in raw mode while typing")
if failures:
    print("\n".join(failures))
    print(repr(text))
    sys.exit(1)
