#!/usr/bin/env bash
# The program end to end over the shipped matrices: what it does to every kind of target,
# what a killed run leaves, and the results users check by eye (one function per case).
set -u
prog=$1
dir=$(mktemp -d)
mounted=""
cleanup() {
  [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then echo "FAIL: $CASE: $1: expected [$2], got [$3]"; fail=1; fi
}
hex() { od -An -tx1 "$1" | tr -d ' \n'; }
leftovers() { find "$1" -name '.*' -newer "$dir/stamp" ! -path "$1" | wc -l; }

if [[ ! -f "$TAVEL_HOME/tscii17_tamil.mtx" || ! -f "$TAVEL_HOME/Unicode_s.mtx" || ! -f "$TAVEL_HOME/TAM_Tamil.mtx" ]]; then
  echo "the home folder lacks the shipped matrices: nothing checked"
  exit 77
fi

# Tamil text (UTF-8) and its TSCII form, which the cases start from.
printf '\xe0\xae\xa4\xe0\xae\xae\xe0\xae\xbf\xe0\xae\xb4\xe0\xaf\x8d \xe0\xae\x92\xe0\xae\xb0\xe0\xaf\x81 \xe0\xae\x95\xe0\xae\xbf\xe0\xae\xb3\xe0\xae\xbf\n\xe0\xae\xa8\xe0\xae\xbe\xe0\xae\xa9\xe0\xaf\x8d\n' >"$dir/ta.txt"
"$prog" --to TSCII "$dir/ta.txt" "$dir/ts.txt" 2>/dev/null
touch "$dir/stamp"

case_usage() {
  "$prog" --help >/dev/null; check "--help" 0 $?
  "$prog" --to 2>/dev/null; check "missing value" 2 $?
  "$prog" --detect "$dir/none.txt" 2>/dev/null; check "unreadable file" 1 $?
  printf 'plain text\n' >"$dir/ascii.txt"
  check "ASCII detected as Tavel" "$dir/ascii.txt: 49201 Tavel" "$("$prog" --detect "$dir/ascii.txt")"
}

case_device() {
  # A device of our own where mknod is allowed (as root the real /dev/null must not be at
  # stake); otherwise /dev/null, which a user without root cannot replace anyway.
  local dev=/dev/null
  mknod "$dir/null" c 1 3 2>/dev/null && dev="$dir/null"
  "$prog" --to Unicode "$dir/ts.txt" "$dev" 2>/dev/null; check "exit" 0 $?
  [[ -c $dev ]]; check "still a character device" 0 $?
}

case_fifo() {
  mkfifo "$dir/fifo"
  cat "$dir/fifo" >"$dir/fifo.out" &
  "$prog" --to Unicode "$dir/ts.txt" "$dir/fifo" 2>/dev/null; check "exit" 0 $?
  wait
  [[ -p "$dir/fifo" ]]; check "still a FIFO" 0 $?
  check "what came through" "$(hex "$dir/ta.txt")" "$(hex "$dir/fifo.out")"
}

case_symlink() {
  printf 'old\n' >"$dir/real.txt"
  ln -s real.txt "$dir/link.txt"
  "$prog" --to Unicode "$dir/ts.txt" "$dir/link.txt" 2>/dev/null; check "exit" 0 $?
  [[ -L "$dir/link.txt" && $(readlink "$dir/link.txt") == real.txt ]]; check "the link stays" 0 $?
  check "the file it names holds the result" "$(hex "$dir/ta.txt")" "$(hex "$dir/real.txt")"
}

case_directory() {
  mkdir "$dir/folder"
  local err
  err=$("$prog" --from TSCII --to Unicode "$dir/ts.txt" "$dir/folder" 2>&1); check "exit" 1 $?
  check "the message" "tavel-convert: Error opening target file : $dir/folder: Is a directory" "$err"
  check "the folder stays empty" 0 "$(ls -A "$dir/folder" | wc -l)"
}

case_old_dst_name() {
  cp "$dir/ts.txt" "$dir/doc.txt"
  printf 'victim\n' >"$dir/victim.txt"
  printf 'mine\n' >"$dir/doc.txt_dst"
  ln -s victim.txt "$dir/doc.txt.tmp1"
  "$prog" --to Unicode --in-place "$dir/doc.txt" 2>/dev/null; check "exit" 0 $?
  check "converted in place" "$(hex "$dir/ta.txt")" "$(hex "$dir/doc.txt")"
  check "an existing _dst file" "mine" "$(cat "$dir/doc.txt_dst")"
  check "a link's target" "victim" "$(cat "$dir/victim.txt")"
}

case_killed() {
  # Large enough to be caught while writing.
  cp "$dir/ts.txt" "$dir/big.txt"
  while (($(stat -c %s "$dir/big.txt") < 24000000)); do cat "$dir/big.txt" "$dir/big.txt" >"$dir/big2.txt"; mv "$dir/big2.txt" "$dir/big.txt"; done
  local sum pid
  sum=$(md5sum <"$dir/big.txt")
  mkdir "$dir/kill"
  for how in target in-place; do
    cp "$dir/big.txt" "$dir/kill/src.txt"
    if [[ $how == target ]]; then
      "$prog" --from TSCII --to Unicode "$dir/kill/src.txt" "$dir/kill/out.txt" 2>/dev/null &
    else
      "$prog" --from TSCII --to Unicode --in-place "$dir/kill/src.txt" 2>/dev/null &
    fi
    pid=$!
    for ((i = 0; i < 20000; i++)); do compgen -G "$dir/kill/.*.*" >/dev/null && break; done
    kill -TERM $pid
    wait $pid
    check "$how: ended by the signal" 143 $?
    check "$how: nothing left behind" "src.txt" "$(ls -A "$dir/kill" | tr '\n' ' ' | sed 's/ $//')"
    check "$how: the source is intact" "$sum" "$(md5sum <"$dir/kill/src.txt")"
  done
  rm -rf "$dir/kill" "$dir/big.txt"
}

case_unconvertible() {
  printf '\xe0\xae\x95 \xe2\x80\x9cq\xe2\x80\x9d \xc2\xa9 \xe2\x80\xa6 \xe0\xaf\xa7\xe0\xaf\xa8\n' >"$dir/marks.txt"
  local err
  err=$("$prog" --to TSCII "$dir/marks.txt" 2>&1 >"$dir/marks.tsc"); check "exit" 3 $?
  # TSCII spells letters with the ellipsis's byte (85).
  check "the report" "tavel-convert: $dir/marks.txt : 3 characters could not be converted (the first at line 1, column 9)" \
    "$(grep 'could not' <<<"$err")"
  # Quotes and the copyright sign survive the round trip.
  check "back to Unicode" "$(printf '\xe0\xae\x95 \xe2\x80\x9cq\xe2\x80\x9d \xc2\xa9 ? ??')" \
    "$("$prog" --from TSCII --to Unicode "$dir/marks.tsc" 2>/dev/null)"
  "$prog" --to TSCII --strict "$dir/marks.txt" "$dir/strict.tsc" 2>/dev/null; check "strict exit" 3 $?
  [[ ! -e "$dir/strict.tsc" ]]; check "strict writes nothing" 0 $?
}

case_tags() {
  printf '<p title="caf\xe9">' >"$dir/page.htm"
  cat "$dir/ts.txt" >>"$dir/page.htm"
  printf '</p> 5 < 6\n' >>"$dir/page.htm"
  check "tags keep their characters" "$(printf '<p title="caf\xc3\xa9">'; cat "$dir/ta.txt"; printf '</p> 5 < 6')" \
    "$("$prog" --from TSCII --to Unicode --keep-html "$dir/page.htm" 2>/dev/null)"
}

case_tam() {
  "$prog" --to TAM "$dir/ta.txt" "$dir/tam.txt" 2>/dev/null; check "to TAM" 0 $?
  check "detected" "$dir/tam.txt: 49204 TAM" "$("$prog" --detect "$dir/tam.txt")"
  "$prog" --to Unicode "$dir/tam.txt" "$dir/back.txt" 2>/dev/null
  check "and back" "$(hex "$dir/ta.txt")" "$(hex "$dir/back.txt")"
}

case_utf16() {
  "$prog" --to Unicode --utf16 "$dir/ts.txt" "$dir/u16.txt" 2>/dev/null; check "to UTF-16" 0 $?
  check "byte-order mark" "fffe" "$(head -c 2 "$dir/u16.txt" | od -An -tx1 | tr -d ' \n')"
  "$prog" --to Unicode "$dir/u16.txt" "$dir/u8.txt" 2>/dev/null; check "UTF-16 to UTF-8" 0 $?
  check "with CR LF line ends" "$(sed 's/$/\r/' "$dir/ta.txt" | od -An -tx1 | tr -d ' \n')" "$(hex "$dir/u8.txt")"
}

case_full_disk() {
  mkdir "$dir/small"
  if ! mount -t tmpfs -o size=256k tavel-test "$dir/small" 2>/dev/null; then
    echo "note: no tmpfs could be mounted; the full-disk case is not checked"
    return
  fi
  mounted="$dir/small"
  cp "$dir/ts.txt" "$dir/small/doc.txt"
  while (($(stat -c %s "$dir/small/doc.txt") < 100000)); do cat "$dir/small/doc.txt" "$dir/small/doc.txt" >"$dir/twice.txt"; mv "$dir/twice.txt" "$dir/small/doc.txt"; done
  local sum err
  sum=$(md5sum <"$dir/small/doc.txt")
  err=$("$prog" --from TSCII --to Unicode --in-place "$dir/small/doc.txt" 2>&1); check "in place: exit" 1 $?
  [[ $err == *"No space left on device"* ]]; check "in place: the reason ($err)" 0 $?
  check "in place: the source is intact" "$sum" "$(md5sum <"$dir/small/doc.txt")"
  "$prog" --from TSCII --to Unicode "$dir/small/doc.txt" "$dir/small/out.txt" 2>/dev/null; check "target: exit" 1 $?
  check "nothing else in the folder" "doc.txt" "$(ls -A "$dir/small")"
  umount "$dir/small" && mounted=""
}

for CASE in usage device fifo symlink directory old_dst_name killed unconvertible tags tam utf16 full_disk; do
  "case_$CASE"
done
exit $fail
