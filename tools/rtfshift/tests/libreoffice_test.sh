#!/usr/bin/env bash
# Converts fixtures to Unicode with rtfshift, has LibreOffice (headless, private profile)
# turn the results into plain text, and compares that with the expected text.
# usage: libreoffice_test.sh RTFSHIFT FIXTURE_DIR
set -euo pipefail
rtfshift=$1
fixtures=$2
soffice=$(command -v soffice || true)
if [[ -z "$soffice" ]]; then
  echo "soffice is not installed (scripts/deps/rtf.txt)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fresh home: no settings file of the user's, so the built-in font table applies.
export HOME="$work/home"
unset USER_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$work/docs" "$work/out"

names=()
for expected in "$fixtures"/*.txt; do
  name=$(basename "$expected" .txt)
  cp "$fixtures/$name.rtf" "$work/docs/"
  "$rtfshift" --to unicode "$work/docs/$name.rtf" >/dev/null
  names+=("$name")
done

converted=()
for name in "${names[@]}"; do converted+=("$work/docs/Uni_$name.rtf"); done
timeout 240 "$soffice" "-env:UserInstallation=file://$work/profile" --headless --norestore \
  --nolockcheck --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "${converted[@]}" \
  >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }

status=0
for name in "${names[@]}"; do
  actual="$work/out/Uni_$name.txt"
  if [[ ! -f "$actual" ]]; then
    echo "FAIL $name: LibreOffice wrote no text" >&2
    cat "$work/soffice.log" >&2
    status=1
    continue
  fi
  # Drop the byte order mark and CRs; compare line by line.
  sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$actual" >"$work/actual.txt"
  if diff -u "$fixtures/$name.txt" "$work/actual.txt"; then
    echo "ok $name"
  else
    echo "FAIL $name" >&2
    status=1
  fi
done
exit $status
