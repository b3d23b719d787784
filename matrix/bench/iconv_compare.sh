#!/usr/bin/env bash
# Converts one TSCII 1.7 sample file with the system's iconv and with the matrix
# converter, and prints the throughputs side by side (MB/s of input): ours in both
# directions against `iconv -f TSCII -t UTF-8`, and against iconv going the same way
# (TSCII to UTF-16LE, UTF-16LE to TSCII).
#   bash matrix/bench/iconv_compare.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bench="$build/matrix/matrix_bench"
export TAVEL_HOME="$build/home"
[ -x "$bench" ] || { echo "build $bench first (bash scripts/build.sh release)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --sample_out="$work/sample.tscii"
iconv -f TSCII -t UTF-16LE "$work/sample.tscii" > "$work/sample.utf16"
# The same UTF-16 text for our side, which expects the byte-order mark a UTF-16 file has.
{ printf '\xFF\xFE'; cat "$work/sample.utf16"; } > "$work/sample.bom.utf16"

# Best of five runs of iconv, in MB/s of input per second of CPU time (the benchmark counts
# CPU time too, so a busy machine skews neither side); -c skips what iconv has no mapping
# for (its own UTF-16 of TSCII text holds a few such characters) instead of stopping there.
iconv_rate() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, resource, subprocess, sys
src, dst, path = sys.argv[1:4]
size = os.path.getsize(path)
best = 0.0
for _ in range(5):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["iconv", "-c", "-f", src, "-t", dst, path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best = max(best, size / 1e6 / max(cpu, 1e-6))
print("%.1f" % best)
PY
}

# The benchmark's own figure for the same file, in MB/s of input.
bench_rate() {
  TAVEL_BENCH_TEXT="$work/sample.tscii" TAVEL_BENCH_UTF16="$work/sample.bom.utf16" "$bench" --benchmark_filter="^$1\$" \
    --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; r=[b["bytes_per_second"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type")=="iteration"]; print("%.1f" % (max(r)/1e6))'
}

mb() { python3 -c "print('%.1f' % ($(stat -c %s "$1") / 1e6))"; }
reference=$(iconv_rate TSCII UTF-8 "$work/sample.tscii")
to_unicode=$(bench_rate BM_Tscii17ToUnicode)
to_tscii=$(bench_rate BM_UnicodeToTscii17)
echo "sample: $(mb "$work/sample.tscii") MB of TSCII 1.7 text, and iconv's $(mb "$work/sample.utf16") MB" \
  "of UTF-16 from it, which both convert back; MB/s count the input side"
echo "iconv -f TSCII -t UTF-8: $reference MB/s"
echo
ratio() { python3 -c "print('%.1fx' % ($1 / $2))"; }
printf '%-24s %11s %14s %22s %9s\n' "direction" "tavel MB/s" "vs TSCII->UTF-8" "iconv same way MB/s" "vs that"
row() {
  local name=$1 ours=$2 same=$3
  printf '%-24s %11s %14s %22s %9s\n' "$name" "$ours" "$(ratio "$ours" "$reference")" "$same" \
    "$(ratio "$ours" "$same")"
}
row "TSCII 1.7 -> Unicode" "$to_unicode" "$(iconv_rate TSCII UTF-16LE "$work/sample.tscii")"
row "Unicode -> TSCII 1.7" "$to_tscii" "$(iconv_rate UTF-16LE TSCII "$work/sample.utf16")"
