#!/usr/bin/env bash
# The program end to end: exit codes, and a conversion over the home folder's matrices.
set -u
prog=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then echo "FAIL: $1: expected [$2], got [$3]"; fail=1; fi
}

"$prog" --help >/dev/null; check "--help" 0 $?
"$prog" --to 2>/dev/null; check "missing value" 2 $?
"$prog" --detect "$dir/none.txt" 2>/dev/null; check "unreadable file" 1 $?

printf 'plain text\n' >"$dir/ascii.txt"
check "ASCII detected as Tavel" "$dir/ascii.txt: 49201 Tavel" "$("$prog" --detect "$dir/ascii.txt")"

if [[ -f "$TAVEL_HOME/tavel_tamil.mtx" && -f "$TAVEL_HOME/Unicode_s.mtx" ]]; then
  printf '\x8d\n' >"$dir/ka.txt"
  check "Tavel ka to UTF-8" "$(printf '\xe0\xae\x95')" "$("$prog" --from Tavel --to Unicode "$dir/ka.txt")"
  "$prog" --from 49201 --to 49206 --utf16 "$dir/ka.txt" "$dir/ka16.txt"; check "to a file" 0 $?
  check "UTF-16 output" "fffe950b0d000a00" "$(od -An -tx1 "$dir/ka16.txt" | tr -d ' \n')"
  check "UTF-16 back to Tavel" "$(printf '\x8d')" "$("$prog" --to Tavel "$dir/ka16.txt" 2>/dev/null | tr -d '\r')"
else
  echo "the home folder has no Tavel and Unicode matrices: conversion not checked"
  [[ $fail == 0 ]] && exit 77
fi
exit $fail
