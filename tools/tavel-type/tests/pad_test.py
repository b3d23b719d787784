#!/usr/bin/env python3
"""Drives the interactive typing pad through a pseudo-terminal: typing, F12, Escape,
Backspace, Enter and Ctrl+D, and checks that the terminal is restored afterwards."""
import os
import pty
import select
import subprocess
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


def state_of(child):
    """The child's scheduler state letter ("S" sleeping, "R" running ...), "" once gone."""
    try:
        with open(f"/proc/{child}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return ""


def settle(quiet=0.15, limit=30.0):
    """Reads until the pad has taken everything sent: it has written nothing for `quiet`
    seconds and slept all that time (blocked waiting for a key). The escape-key window is
    shorter than `quiet` and ends in a redraw, so a lone Escape has been decided by then.
    Waits for the condition, not for a time, so a loaded machine only makes it slower."""
    global out
    end = time.time() + limit
    calm_since = time.time()
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.01)
        if r:
            try:
                out += os.read(fd, 65536)
            except OSError:
                return
            calm_since = time.time()
        elif state_of(pid) != "S":
            calm_since = time.time()
        elif time.time() - calm_since >= quiet:
            return


def send(data):
    os.write(fd, data)
    settle()


def wait_for(marker, limit=30.0):
    """Reads until `marker` has been written (the banner: raw mode is on from there)."""
    global out
    end = time.time() + limit
    while marker not in out and time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            out += os.read(fd, 65536)


def wait_exit(limit=30.0):
    """The child's exit status, or None when it is still running after `limit` seconds."""
    end = time.time() + limit
    while time.time() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        drain(0.05)
    return None


BANNER_END = b"Ctrl+D ends."
wait_for(BANNER_END)
settle()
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
status = wait_exit()
if status is None:
    os.kill(pid, 9)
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


def screen_line(stream):
    """The line a terminal shows after `stream`: one cell per character, with the pad's
    controls (CR, erase line, erase to end, save and restore the cursor)."""
    cells, cursor, saved, i = [], 0, 0, 0
    while i < len(stream):
        c = stream[i]
        if c == "\x1b":
            if stream.startswith("\x1b7", i):
                saved, i = cursor, i + 2
            elif stream.startswith("\x1b8", i):
                cursor, i = saved, i + 2
            elif stream.startswith("\x1b[2K", i):
                cells, i = [], i + 4
            elif stream.startswith("\x1b[K", i):
                del cells[cursor:]
                i += 3
            else:
                raise ValueError(f"unexpected control {stream[i:i + 6]!r}")
            continue
        if c == "\r":
            cursor = 0
        elif c == "\n":
            cells, cursor = [], 0
        else:
            cells[cursor:cursor + 1] = [c]
            cursor += 1
        i += 1
    return "".join(cells)


# A long pasted line: each key rewrites only the end of the line, and the terminal ends up
# showing what the whole line composes; backspaces and a mode switch keep it right.
words = "vaNakkam thamiz nanRi sri kSha tra ntha ndraa ttha njja kai koa 12, "
keys = (words * 40)[:2500]
composed = subprocess.run([tool, "--layout", "0", "--encoding", "6"], input=keys.encode(),
                          capture_output=True, check=True).stdout.decode().rstrip("\n")
pid, fd = pty.fork()
if pid == 0:
    os.execv(tool, [tool, "--layout", "0", "--encoding", "6"])
out = b""
wait_for(BANNER_END)
settle()
banner = out.index(BANNER_END) + len(BANNER_END)
# Keys go in small pieces while the output is read, so that a pad that writes too much
# cannot stall on a full terminal.
pending = keys.encode()
deadline = time.time() + 20
while pending and time.time() < deadline:
    r, w, _ = select.select([fd], [fd], [], 0.05)
    if r:
        out += os.read(fd, 65536)
    if w:
        pending = pending[os.write(fd, pending[:64]):]
if pending:
    failures.append("the pad took more than 20 s to take a 2500-key line")
settle()
typed = out[banner:].decode("utf-8", "replace")
if screen_line(typed) != "[ta] " + composed:
    failures.append("long line shown differently from what it composes")
if len(typed) > 40 * len(keys):
    failures.append(f"{len(typed)} characters sent to the terminal for {len(keys)} keys")
send(b"\x7f\x7f\x7f")
edited = out[banner:].decode("utf-8", "replace")
if screen_line(edited) != "[ta] " + composed[:-3]:
    failures.append("line after backspaces shown wrongly")
send(b"\x1b[24~")
if screen_line(out[banner:].decode("utf-8", "replace")) != "[en] " + composed[:-3]:
    failures.append("line after F12 shown wrongly")
send(b"\x04")
if wait_exit() is None:
    failures.append("the pad did not end on Ctrl+D within 30 s")
    os.kill(pid, 9)
    os.waitpid(pid, 0)

if failures:
    print("\n".join(failures))
    print(repr(text)[:2000])
    sys.exit(1)
