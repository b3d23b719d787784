#!/usr/bin/env bash
# Opening a large RTF document in the editor (read into a QTextDocument) against LibreOffice
# converting the same file to text headless; prints both times and their ratio.
# usage: open_vs_soffice.sh BUILD_DIR [SIZE_MB] [short|long]
# LibreOffice needs minutes for 5 MB of short paragraphs, so it runs once unless
# SOFFICE_RUNS says otherwise.
set -euo pipefail
build=${1:?usage: open_vs_soffice.sh BUILD_DIR [SIZE_MB]}
size=${2:-5}
shape=${3:-short}
here=$(cd "$(dirname "$0")" && pwd)
open_rtf="$build/editor/editor_open_rtf"
[[ -x "$open_rtf" ]] || { echo "build editor_open_rtf first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed (scripts/deps/rtf.txt)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/out"
python3 "$here/make_large_rtf.py" "$work/large.rtf" "$size" "$shape"
printf '{\\rtf1 warm up\\par}' >"$work/warm.rtf"

soffice_convert() {
  timeout 3600 soffice "-env:UserInstallation=file://$work/profile" --headless --norestore \
    --nolockcheck --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "$1" >/dev/null 2>&1
}
# LibreOffice's first start builds its profile; that is not counted.
soffice_convert "$work/warm.rtf"

now() { date +%s.%N; }
echo "document: $(stat -c %s "$work/large.rtf") bytes, $shape paragraphs"
ours=()
for run in 1 2 3; do
  line=$(QT_QPA_PLATFORM=offscreen "$open_rtf" "$work/large.rtf")
  ours+=("$(cut -d' ' -f1 <<<"$line")")
  echo "editor open, run $run: $line"
done
theirs=()
for run in $(seq "${SOFFICE_RUNS:-1}"); do
  start=$(now)
  soffice_convert "$work/large.rtf"
  end=$(now)
  ms=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
  theirs+=("$ms")
  echo "soffice --convert-to txt, run $run: $ms ms"
done
best() { printf '%s\n' "$@" | sort -g | head -1; }
b_ours=$(best "${ours[@]}")
b_theirs=$(best "${theirs[@]}")
awk -v o="$b_ours" -v t="$b_theirs" \
  'BEGIN { printf "best: editor %.1f ms, soffice %.1f ms; soffice / editor = %.1f\n", o, t, t / o }'
