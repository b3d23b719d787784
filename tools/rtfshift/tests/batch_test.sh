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
expect_in "brace count" "$work/stderr" "Conversion Error. BCount = 2"
[[ ! -e "$work/TSC_unbalanced.rtf" ]] || { echo "FAIL partial target left" >&2; failures=$((failures + 1)); }
check "editor document needs no balance" 0 "$rtfshift" --to tscii "$work/unbalanced.qrt"

check "missing file" 1 "$rtfshift" --to tscii "$work/missing.rtf"
expect_in "missing file" "$work/stderr" "Cannot load Font Table from : $work/missing.rtf"
check "unknown target" 2 "$rtfshift" --to latin "$work/tavel_letter.rtf"
check "no files" 2 "$rtfshift" --to tab

check "save font list" 0 "$rtfshift" --to tab --overwrite --save-font-list --config "$work/my.cfg" "$work/tavel_letter.rtf"
expect_in "font list saved" "$work/my.cfg" "Tv_Kambar,TAVL,,TAB_Serenka,"
check "save font list again" 0 "$rtfshift" --to tab --overwrite --save-font-list --config "$work/my.cfg" "$work/tavel_letter.rtf"
expect_in "nothing added twice" "$work/stdout" "0 fonts recorded"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all batch checks passed"
