#!/usr/bin/env bash
# Runs tavel-type over the cases file: "arguments | input lines (\n-separated) | expected
# output lines". Prints every mismatch and fails if there was one.
set -u
tool=$1
cases=$2
failed=0
while IFS='|' read -r args input expected; do
  [[ -z "$args$input$expected" || "$args" == \#* ]] && continue
  eval "argv=($args)"
  input=${input# }; input=${input% }
  expected=${expected# }; expected=${expected% }
  got=$(printf '%b\n' "$input" | "$tool" "${argv[@]}" 2>/dev/null)
  want=$(printf '%b' "$expected")
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: tavel-type $args <<< '$input': got '$got', want '$want'"
    failed=1
  fi
done < "$cases"

# Raw bytes for 8-bit encodings without --hex.
raw=$(printf 'ka\n' | "$tool" --layout 0 --encoding 1 | od -An -tx1 | xargs)
[[ "$raw" == "8d 0a" ]] || { echo "FAIL: raw Tavel output: $raw"; failed=1; }

# Usage: --help succeeds, bad arguments exit with 2 and say why.
"$tool" --help </dev/null | grep -q -- '--encoding' || { echo "FAIL: --help"; failed=1; }
for bad in "--layout 9" "--encoding klingon" "--bogus" "--layout"; do
  # shellcheck disable=SC2086
  msg=$("$tool" $bad </dev/null 2>&1 >/dev/null); rc=$?
  [[ $rc -eq 2 && -n "$msg" ]] || { echo "FAIL: '$bad' gave $rc: $msg"; failed=1; }
done

# A character that no key types is reported, the other lines still come out.
out=$(printf 'ka\nதமிழ்\nka\n' | "$tool" 2>/dev/null); rc=$?
[[ $rc -eq 1 && "$out" == $'க\n\nக' ]] || { echo "FAIL: untypable line: rc $rc, '$out'"; failed=1; }
# Output to a pipe is written in blocks, yet a program that feeds one line at a time and
# waits gets each answer; a last line without a line feed still counts.
coproc pad { "$tool" 2>/dev/null; }
for keys in vaNakkam thamiz; do
  printf '%s\n' "$keys" >&"${pad[1]}"
  IFS= read -r -t 5 answer <&"${pad[0]}" || answer="(nothing within 5 s)"
  want=$(printf '%s\n' "$keys" | "$tool")
  [[ "$answer" == "$want" ]] || { echo "FAIL: line by line: '$keys' gave '$answer'"; failed=1; }
done
exec {pad[1]}>&-
wait
out=$(printf 'ka\nthamiz' | "$tool")
[[ "$out" == $'க\nதமிழ்' ]] || { echo "FAIL: last line without a line feed: '$out'"; failed=1; }
exit $failed
