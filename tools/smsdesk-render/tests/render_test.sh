#!/usr/bin/env bash
# The command writes the same picture file as the library for the same three lines, a PNG,
# and refuses bad arguments.
set -euo pipefail
tool=$1 golden=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$tool" --unicode --align CLR --bmp "$dir/t.bmp" --png "$dir/t.png" --scale 4 'வணக்கம்' 'Hello 123' 'நன்று'
cmp "$dir/t.bmp" "$golden"
[[ $(head -c 8 "$dir/t.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]

if "$tool" --bmp "$dir/x.bmp" a b c d 2>/dev/null; then echo "four lines accepted"; exit 1; fi
if "$tool" --align Q --bmp "$dir/x.bmp" a 2>/dev/null; then echo "bad alignment accepted"; exit 1; fi
if "$tool" --bmp /nonexistent-folder/x.bmp a 2>/dev/null; then echo "write failure not reported"; exit 1; fi
echo ok
