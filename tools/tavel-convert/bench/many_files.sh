#!/usr/bin/env bash
# Many small files in one run against a program start per file: converts N small TSCII
# files (default 10,000, a few lines each) to UTF-8 with one tavel-convert run and with a
# shell loop of `iconv -f TSCII -t UTF-8`, and prints both times and the ratio.
#   bash tools/tavel-convert/bench/many_files.sh [build folder, default build/release] [N]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/release}
count=${2:-10000}
prog="$build/tools/tavel-convert/tavel-convert"
export TAVEL_HOME="$(cd "$build/home" && pwd)"
[ -x "$prog" ] || { echo "build $prog first (bash scripts/build.sh release)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/ours" "$work/iconv"
# One small TSCII text (about 300 bytes), made from Unicode Tamil by the converter itself.
printf '%s\n' "தமிழ் ஒரு செம்மொழி. கிளி பறந்தது; நான் வீட்டுக்குப் போனேன்." \
  "இந்தியாவில் பல மொழிகள் பேசப்படுகின்றன." "வணக்கம், நண்பர்களே!" >"$work/sample.txt"
"$prog" --to TSCII "$work/sample.txt" "$work/sample.tsc" 2>/dev/null
python3 -c "import shutil,sys; [shutil.copy(sys.argv[1], f'{sys.argv[2]}/f{i}.txt') for i in range(int(sys.argv[3]))]" \
  "$work/sample.tsc" "$work/src" "$count"
sync

now() { date +%s%N; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
t0=$(now)
"$prog" --from TSCII --to Unicode --recursive --out-dir "$work/ours" "$work/src" 2>/dev/null
t1=$(now)
for f in "$work"/src/*.txt; do iconv -f TSCII -t UTF-8 "$f" >"$work/iconv/${f##*/}"; done
t2=$(now)

ours=$(calc "($t1 - $t0) / 1e9")
theirs=$(calc "($t2 - $t1) / 1e9")
same=$(cmp -s "$work/ours/f0.txt" "$work/iconv/f0.txt" && echo "the same" || echo "different")
printf '%d files of %d bytes, TSCII to UTF-8 (outputs %s)\n' "$count" "$(stat -c %s "$work/sample.tsc")" "$same"
printf '  tavel-convert, one run:   %6.2f s  (%.0f files/s)\n' "$ours" "$(calc "$count / $ours")"
printf '  iconv, one run per file:  %6.2f s  (%.0f files/s)\n' "$theirs" "$(calc "$count / $theirs")"
printf '  ratio: %.1f times as fast\n' "$(calc "$theirs / $ours")"
