#!/usr/bin/env bash
# The batch front end: decisions printed, targets named by prefix, failures as exit codes.
# usage: batch_test.sh RTFSHIFT FIXTURE_DIR
set -uo pipefail
rtfshift=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures"/*.rtf "$fixtures"/*.qrt "$work/"
failures=0

check() {  # check DESCRIPTION EXPECTED_STATUS COMMAND...
  local what=$1 want=$2
  shift 2
  "$@" >"$work/stdout" 2>"$work/stderr"
  local got=$?
  if [[ $got -ne $want ]]; then
    echo "FAIL $what: exit $got, wanted $want" >&2
    cat "$work/stdout" "$work/stderr" >&2
    failures=$((failures + 1))
  fi
}
expect_in() {  # expect_in DESCRIPTION FILE TEXT
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL $1: \"$3\" not in $(basename "$2")" >&2
    cat "$2" >&2
    failures=$((failures + 1))
  fi
}

export USER_HOME="$work/user"
check "convert to TSCII" 0 "$rtfshift" --to tscii "$work/tavel_letter.rtf"
expect_in "decisions printed" "$work/stdout" "Tv_Kambar"
expect_in "decisions printed" "$work/stdout" "TSCu_Serenka"
expect_in "status" "$work/stdout" "2 new fonts added to the list!"
expect_in "target announced" "$work/stdout" "Converted file saved as $work/TSC_tavel_letter.rtf"
expect_in "runs converted" "$work/TSC_tavel_letter.rtf" "\\'b8\\'a1"
[[ -f "$work/user/rtfshift.cfg" ]] || { echo "FAIL shipped settings not copied" >&2; failures=$((failures + 1)); }
[[ ! -e "$work/tavel_letter.~" ]] || { echo "FAIL working copy left" >&2; failures=$((failures + 1)); }

check "existing target kept" 1 "$rtfshift" --to tscii "$work/tavel_letter.rtf"
expect_in "existing target" "$work/stderr" "use --overwrite"
check "overwrite" 0 "$rtfshift" --to tscii --overwrite "$work/tavel_letter.rtf"

check "all four targets" 0 "$rtfshift" --to tab "$work/tavel_letter.rtf"
check "all four targets" 0 "$rtfshift" --to unicode "$work/tavel_letter.rtf"
check "all four targets" 0 "$rtfshift" --to quorel6 "$work/tavel_letter.rtf"
for prefix in TAB_ Uni_ QUR_; do
  [[ -f "$work/${prefix}tavel_letter.rtf" ]] || { echo "FAIL no ${prefix} target" >&2; failures=$((failures + 1)); }
done
expect_in "Quorel-6 font" "$work/QUR_tavel_letter.rtf" "AA_Pomira"

check "unbalanced document" 1 "$rtfshift" --to tscii "$work/unbalanced.rtf"
expect_in "brace count" "$work/stderr" "$work/unbalanced.rtf: damaged document: unbalanced braces at the end of the file (2 groups are not closed)"
[[ ! -e "$work/TSC_unbalanced.rtf" ]] || { echo "FAIL partial target left" >&2; failures=$((failures + 1)); }
check "editor document needs no balance" 0 "$rtfshift" --to tscii "$work/unbalanced.qrt"

check "missing file" 1 "$rtfshift" --to tscii "$work/missing.rtf"
expect_in "missing file" "$work/stderr" "$work/missing.rtf: No such file or directory"
check "unknown target" 2 "$rtfshift" --to latin "$work/tavel_letter.rtf"
check "no files" 2 "$rtfshift" --to tab

check "save font list" 0 "$rtfshift" --to tab --overwrite --save-font-list --config "$work/my.cfg" "$work/tavel_letter.rtf"
expect_in "font list saved" "$work/my.cfg" "Tv_Kambar,TAVL,,TAB_Serenka,"
check "save font list again" 0 "$rtfshift" --to tab --overwrite --save-font-list --config "$work/my.cfg" "$work/tavel_letter.rtf"
expect_in "nothing added twice" "$work/stdout" "0 fonts recorded"

# Documents that are refused, and what the user is told; none leaves a target behind.
: >"$work/empty.rtf"
printf 'Dear reader,\nthis is plain text.\n' >"$work/plain.rtf"
printf '{\\rtf1{\\fonttbl{\\f0 Tv_A;}}}}}\n' >"$work/extra.rtf"
mkdir "$work/folder.rtf"
while IFS='|' read -r what status file text; do
  check "$what" "$status" "$rtfshift" --to tscii "$work/$file"
  expect_in "$what" "$work/stderr" "$work/$file: $text"
  [[ ! -e "$work/TSC_$file" ]] || { echo "FAIL $what: target made" >&2; failures=$((failures + 1)); }
done <<'CASES'
empty file|1|empty.rtf|not an RTF document (empty file)
plain text|1|plain.rtf|not an RTF document
extra closing braces|1|extra.rtf|damaged document: unbalanced braces (2 closing braces have no opening brace)
folder as a document|1|folder.rtf|Is a directory
CASES

check "missing config" 2 "$rtfshift" --to tscii --config "$work/nowhere.cfg" "$work/tavel_letter.rtf"
expect_in "missing config" "$work/stderr" "config file not found: $work/nowhere.cfg"
check "help" 0 "$rtfshift" --help
for text in "Uni_doc.rtf" "TSC_doc.rtf" "TAB_doc.rtf" "QUR_doc.rtf" "default $work/user/rtfshift.cfg"; do
  expect_in "help names the outputs" "$work/stdout" "$text"
done

# Targets that are not plain files: a link keeps pointing at the replaced file, a FIFO is
# written into, a folder is refused.
mkdir "$work/elsewhere"
echo "old" >"$work/elsewhere/real.rtf"
ln -s elsewhere/real.rtf "$work/TSC_tscii_note.rtf"
check "link target" 0 "$rtfshift" --to tscii --overwrite "$work/tscii_note.rtf"
[[ -L "$work/TSC_tscii_note.rtf" ]] || { echo "FAIL link replaced" >&2; failures=$((failures + 1)); }
expect_in "link target" "$work/elsewhere/real.rtf" "rtf1"
mkfifo "$work/TAB_tscii_note.rtf"
cat "$work/TAB_tscii_note.rtf" >"$work/from_fifo" &
check "FIFO target" 0 "$rtfshift" --to tab --overwrite "$work/tscii_note.rtf"
wait
[[ -p "$work/TAB_tscii_note.rtf" ]] || { echo "FAIL FIFO replaced" >&2; failures=$((failures + 1)); }
expect_in "FIFO target" "$work/from_fifo" "rtf1"
mkdir "$work/Uni_tscii_note.rtf"
check "folder target" 1 "$rtfshift" --to unicode --overwrite "$work/tscii_note.rtf"
expect_in "folder target" "$work/stderr" "Cannot write to $work/Uni_tscii_note.rtf"
leftovers=$(find "$work" -name '.*' -o -name '*.~' | grep -v "^$work$" || true)
[[ -z "$leftovers" ]] || { echo "FAIL files left: $leftovers" >&2; failures=$((failures + 1)); }

if [[ $failures -ne 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all batch checks passed"
