#!/usr/bin/env python3
"""usage: make_large_rtf.py PATH [SIZE_MB] [short|long]

Writes an RTF document of about SIZE megabytes (default 5) to PATH: Tamil in TSCII and
Tavel fonts as hex bytes, Unicode Tamil as escapes, English, and the formatting a letter or
report carries (bold, italic, sizes, colours, alignment, indents, tabs, bullets). "short"
(the default) writes paragraphs of a line or two; "long" joins fifty of them into one
paragraph with line breaks."""
import sys

path = sys.argv[1]
size = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
long_paragraphs = len(sys.argv) > 3 and sys.argv[3] == "long"
target = int(size * 1024 * 1024)

header = (r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}"
          r"{\f1\fnil\fcharset2 TSCu_Serenka;}{\f2\fnil\fcharset0 Serenka;}"
          r"{\f3\fnil\fcharset0 Noto Sans Tamil;}{\f4\fnil\fcharset2 Symbol;}}"
          r"{\colortbl;\red0\green0\blue0;\red192\green0\blue0;}" "\r\n")
tscii = "".join("\\'%02x" % b for b in [0xC5, 0xBD, 0xB8, 0xEC, 0xB8, 0xF5, 0x20, 0xAA, 0xB8, 0xA1, 0xC3, 0xA2])
tavel = "".join("\\'%02x" % b for b in [0x8D, 0x91, 0x20, 0xD7, 0xE3, 0xC0, 0x92])
unicode_tamil = "".join("\\u%d?" % ord(c) for c in "வணக்கம் உலகம் தமிழ்")
# (paragraph properties, content)
items = [
    (r"\pard\qc", r"\f1\fs28\b " + tscii + r"\b0  " + tscii),
    (r"\pard\fi-360\li720\ri360", r"\f2\fs24 " + tavel + r" {\i " + tavel + r"} " + tavel),
    (r"\pard\qj", r"\f3\fs24 " + unicode_tamil + r" {\b " + unicode_tamil + r"}"),
    (r"\pard\tx1440\tx2880", r"\f0\fs20 The quick brown fox\tab jumps {\ul over}\tab the {\cf2 lazy} dog."),
    (r"\pard{\pntext\f4\'b7\tab}{\*\pn\pnlvlblt\pnf4\pnindent0{\pntxtb\'b7}}\fi-360\li720",
     r"\f1\fs24 " + tscii),
]
with open(path, "w", encoding="latin-1", newline="") as out:
    out.write(header)
    written = len(header)
    i = 0
    while written < target:
        props, content = items[i % len(items)]
        if not long_paragraphs:
            piece = props + content + "\\par\r\n"
        elif i % 50 == 0:
            piece = props + content
        elif i % 50 == 49:
            piece = "\\line " + content + "\\par\r\n"
        else:
            piece = "\\line " + content + "\r\n"
        out.write(piece)
        written += len(piece)
        i += 1
    out.write("}\r\n")
