#!/usr/bin/env bash
# Unicode Tamil written by LibreOffice (Noto Sans Tamil) goes through rtfshift to TSCII and
# back to Unicode, and LibreOffice reads the original words again. A document without Tamil
# text is refused with a non-zero exit.
# usage: unicode_libreoffice_test.sh RTFSHIFT
set -euo pipefail
rtfshift=$1
soffice=$(command -v soffice || true)
if [[ -z "$soffice" ]]; then
  echo "soffice is not installed (scripts/deps/rtf.txt)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/docs" "$work/out"

# The words cover a prefix vowel sign, the two-part vowels, au, nya, grantha letters,
# the sri and kssa clusters, and Latin text and punctuation beside them.
cat >"$work/words.txt" <<'WORDS'
ஞானம் தமிழ் கொள்கை, கோயில் பௌர்ணமி
ஸ்ரீ க்ஷேத்திரம் ஜன்னல் ஹரி ஞுகம் ஙூ (Tavel 2026)
WORDS

paragraphs=""
while IFS= read -r line; do
  paragraphs+="<text:p text:style-name=\"P1\">$line</text:p>"
done <"$work/words.txt"
cat >"$work/docs/words.fodt" <<FODT
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="Noto Sans Tamil" svg:font-family="'Noto Sans Tamil'"/>
 </office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph">
   <style:text-properties style:font-name="Noto Sans Tamil"
    style:font-name-asian="Noto Sans Tamil" style:font-name-complex="Noto Sans Tamil"/>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text>$paragraphs</office:text></office:body>
</office:document>
FODT
cat >"$work/docs/latin.rtf" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 Only Latin here.\par}
RTF

office() {  # office FORMAT OUTDIR FILE...
  local format=$1 outdir=$2
  shift 2
  timeout 240 "$soffice" "-env:UserInstallation=file://$work/profile" --headless --norestore \
    --nolockcheck --convert-to "$format" --outdir "$outdir" "$@" >>"$work/soffice.log" 2>&1 ||
    { cat "$work/soffice.log" >&2; exit 1; }
}

office rtf "$work/docs" "$work/docs/words.fodt"
grep -q 'Noto Sans Tamil' "$work/docs/words.rtf" || { echo "FAIL: no Noto Sans Tamil font" >&2; exit 1; }
grep -q '\\u2974' "$work/docs/words.rtf" || { echo "FAIL: LibreOffice wrote no \\u escapes" >&2; exit 1; }

status=0
"$rtfshift" --to tscii "$work/docs/words.rtf" >"$work/tscii.log" 2>&1 ||
  { echo "FAIL: Unicode -> TSCII" >&2; cat "$work/tscii.log" >&2; exit 1; }
grep -q 'U_TA' "$work/tscii.log" || { echo "FAIL: Noto Sans Tamil not taken as Unicode" >&2; cat "$work/tscii.log" >&2; status=1; }
if grep -q '\\u29[0-9][0-9]\|\\u30[0-9][0-9]' "$work/docs/TSC_words.rtf"; then
  echo "FAIL: Tamil escapes left in the TSCII document" >&2
  status=1
fi
"$rtfshift" --to unicode "$work/docs/TSC_words.rtf" >"$work/uni.log" 2>&1 ||
  { echo "FAIL: TSCII -> Unicode" >&2; cat "$work/uni.log" >&2; exit 1; }

office "txt:Text (encoded):UTF8" "$work/out" "$work/docs/Uni_TSC_words.rtf"
sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$work/out/Uni_TSC_words.txt" >"$work/actual.txt"
if diff -u "$work/words.txt" "$work/actual.txt"; then
  echo "ok Unicode -> TSCII -> Unicode read back by LibreOffice"
else
  echo "FAIL: words changed on the way" >&2
  status=1
fi

# Nothing to convert: said so, exit non-zero, no target written.
if "$rtfshift" --to tscii "$work/docs/latin.rtf" >"$work/latin.log" 2>&1; then
  echo "FAIL: a document without Tamil text reported success" >&2
  cat "$work/latin.log" >&2
  status=1
elif ! grep -q 'Nothing was converted' "$work/latin.log" || [[ -e "$work/docs/TSC_latin.rtf" ]]; then
  echo "FAIL: a document without Tamil text was not reported, or a target was written" >&2
  cat "$work/latin.log" >&2
  status=1
else
  echo "ok nothing converted is an error"
fi
exit $status
