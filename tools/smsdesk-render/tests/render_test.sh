#!/usr/bin/env bash
# The command writes the same picture file as the library for the same three lines, a PNG,
# to whatever its targets are, warns about cut lines and refuses bad arguments.
set -uo pipefail
tool=$1 golden=$2
dir=$(mktemp -d)
cleanup() {
  mountpoint -q "$dir/small" && umount "$dir/small"
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }
run() {  # run DESCRIPTION EXPECTED_STATUS ARGUMENTS...
  local what=$1 want=$2
  shift 2
  "$tool" "$@" >stdout 2>stderr
  local got=$?
  [[ $got -eq $want ]] || { fail "$what: exit $got, wanted $want"; cat stderr >&2; }
}
is_png() { [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]; }

run "three lines" 0 --unicode --align CLR --bmp t.bmp --png t.png --scale 4 'வணக்கம்' 'Hello 123' 'நன்று'
cmp -s t.bmp "$golden" || fail "picture differs from the library's"
is_png t.png || fail "no PNG signature"
[[ ! -s stderr ]] || fail "warnings for lines that fit: $(cat stderr)"

# Targets: links keep pointing at the replaced file, FIFOs and standard output are written
# into, folders are refused.
mkdir sub folder.png
echo old >sub/real.png
ln -s sub/real.png link.png
mkfifo pipe.bmp
while IFS='|' read -r what status args check; do
  [[ $args == *pipe.bmp* ]] && { cat pipe.bmp >from-pipe & }
  eval "run \"\$what\" $status $args Hello"
  wait
  eval "$check" || fail "$what: $check"
done <<'CASES'
link to a file|0|--png link.png|[[ -L link.png ]] && is_png sub/real.png
FIFO|0|--bmp pipe.bmp|[[ -p pipe.bmp && $(stat -c %s from-pipe) -eq 398 ]]
standard output|0|--png -|is_png stdout
folder|2|--png folder.png|grep -qF 'folder.png: Is a directory' stderr && [[ -z $(ls folder.png) ]]
both to standard output|2|--png - --bmp -|grep -qF 'only one of' stderr
CASES

# What the user is told about the lines.
long=$(printf 'Hello world %.0s' 1 2 3 4)
while IFS='|' read -r what status line text; do
  run "$what" "$status" --unicode --bmp x.bmp "$(printf "$line")"
  grep -qF -- "$text" stderr || { fail "$what: \"$text\" not in stderr"; cat stderr >&2; }
done <<CASES
line cut at the edge|0|$long|line 1 is 168 columns wide and is cut at the picture's 72
invalid UTF-8|2|ab\\xff|line 1 is not valid UTF-8 (at byte 3)
cut UTF-8 sequence|2|\\xe0\\xae|line 1 is not valid UTF-8 (at byte 1)
CASES

run "four lines" 2 --bmp x.bmp a b c d
run "bad alignment" 2 --align Q --bmp x.bmp a
run "missing folder" 2 --bmp /nonexistent-folder/x.bmp a
grep -qF "/nonexistent-folder/x.bmp: No such file or directory" stderr || fail "reason not given"

# A full disk: the write fails and the earlier PNG stays whole; no empty file appears.
mkdir small
if mount -t tmpfs -o size=64k tavel-test small 2>/dev/null; then
  cp t.png small/old.png
  dd if=/dev/zero of=small/filler bs=1k count=64 status=none 2>/dev/null
  run "full disk" 2 --png small/old.png --scale 32 Hello
  grep -qF "No space left on device" stderr || fail "full disk: no reason given"
  cmp -s small/old.png t.png || fail "full disk: old PNG damaged"
  run "full disk, new file" 2 --png small/new.png Hello
  [[ $(ls -A small | tr '\n' ' ') == "filler old.png " ]] || fail "full disk left: $(ls -A small)"
  umount small
else
  echo "skipped the full-disk case: cannot mount a small tmpfs here"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo ok
