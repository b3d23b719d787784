#!/usr/bin/env bash
# tavel-fpk as a user meets it: output targets of every kind, refused inputs, damaged
# packages listed safely, a killed run that leaves nothing.
# usage: fpk_test.sh TAVEL_FPK
set -uo pipefail
fpk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

run() {  # run DESCRIPTION EXPECTED_STATUS COMMAND...
  local what=$1 want=$2
  shift 2
  "$@" >stdout 2>stderr
  local got=$?
  [[ $got -eq $want ]] || { fail "$what: exit $got, wanted $want"; cat stdout stderr >&2; }
}
expect_in() {  # expect_in DESCRIPTION FILE TEXT
  grep -qF -- "$3" "$2" || { fail "$1: \"$3\" not in $2"; cat "$2" >&2; }
}

printf 'font-one' >A.ttf
printf 'font-two-bytes' >B.ttf
"$fpk" pack ref.fpk "Tavel" A.ttf B.ttf || fail "plain pack"

run "help" 0 "$fpk" --help
expect_in "help" stdout "usage: tavel-fpk pack"

# Output targets: the package lands where the target leads, links and FIFOs stay.
mkdir sub
echo old >sub/real.fpk
ln -s sub/real.fpk link.fpk
ln -s sub/made.fpk dangling.fpk
mkfifo pipe.fpk
mkdir folder.fpk
while IFS='|' read -r what target status check; do
  [[ $target == pipe.fpk ]] && { cat pipe.fpk >from-pipe & }
  run "$what" "$status" "$fpk" pack "$target" "Tavel" A.ttf B.ttf
  wait
  eval "$check" || fail "$what: $check"
done <<'CASES'
new file|new.fpk|0|cmp -s new.fpk ref.fpk
link to a file|link.fpk|0|[[ -L link.fpk ]] && cmp -s sub/real.fpk ref.fpk
dangling link|dangling.fpk|0|[[ -L dangling.fpk ]] && cmp -s sub/made.fpk ref.fpk
FIFO|pipe.fpk|0|[[ -p pipe.fpk ]] && cmp -s from-pipe ref.fpk
standard output|-|0|cmp -s stdout ref.fpk
folder|folder.fpk|1|grep -qF 'folder.fpk: Is a directory' stderr && [[ -z $(ls folder.fpk) ]]
CASES

# Fonts that cannot be packed are named with the reason; nothing is written.
while IFS='|' read -r what font text; do
  run "$what" 1 "$fpk" pack out.fpk "Tavel" A.ttf "$font"
  expect_in "$what" stderr "$text"
  [[ ! -e out.fpk ]] || fail "$what: package written"
done <<'CASES'
missing font|nofont.ttf|nofont.ttf: No such file or directory
folder as a font|sub|sub: Is a directory
CASES

# Package names: cut at 35 bytes between whole characters, with a warning.
name="$(printf 'a%.0s' {1..33})தமிழ்"
run "long name" 0 "$fpk" pack long.fpk "$name" A.ttf
expect_in "long name" stderr "cut to 33 bytes"
run "long name listed" 0 "$fpk" list long.fpk
expect_in "long name listed" stdout "package \"$(printf 'a%.0s' {1..33})\""

# A damaged package: control characters in its names are shown escaped, a cut-short font
# names the package and the byte where reading failed.
cp ref.fpk damaged.fpk
printf '\033]0;owned\007\\' | dd of=damaged.fpk bs=1 seek=50 conv=notrunc status=none
printf '\x9b' | dd of=damaged.fpk bs=1 seek=113 conv=notrunc status=none  # ESC + 128 for the dot
run "damaged names" 0 "$fpk" list damaged.fpk
expect_in "damaged package name" stdout 'package "\x1B]0;owned\x07\x5C"'
expect_in "damaged font name" stdout 'A\x1Bttf'
if grep -q $'\033' stdout; then fail "raw escape printed"; fi
head -c 150 ref.fpk >short.fpk
run "cut-short package" 1 "$fpk" list short.fpk
expect_in "cut-short package" stderr "short.fpk: at byte 146: font \"A.ttf\" is cut short: 4 of 8 bytes"
run "missing package" 1 "$fpk" list none.fpk
expect_in "missing package" stderr "none.fpk: No such file or directory"

# Killed while reading its fonts: the temporary package goes with it.
mkfifo slow.ttf
"$fpk" pack killed.fpk "Tavel" A.ttf slow.ttf 2>/dev/null &
pid=$!
for _ in $(seq 100); do compgen -G '.killed.fpk.*' >/dev/null && break; sleep 0.05; done
compgen -G '.killed.fpk.*' >/dev/null || fail "no temporary package while reading"
kill -TERM $pid
wait $pid
status=$?
[[ $status -eq 143 ]] || fail "killed run: exit $status, wanted 143"
leftovers=$(find . -name '.*' ! -name . | tr '\n' ' ')
[[ -z $leftovers && ! -e killed.fpk ]] || fail "killed run left: $leftovers"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all tavel-fpk checks passed"
