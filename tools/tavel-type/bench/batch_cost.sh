#!/usr/bin/env bash
# Whole-process cost per key of tavel-type in batch mode against the composer's own cost
# per key (engine_press_bench), over ~800,000 keys of Tamil words typed on the Tavel layout,
# one word a line.
# usage: batch_cost.sh TAVEL_TYPE ENGINE_PRESS_BENCH [KEYS]
set -euo pipefail
tool=$1 bench=$2 keys=${3:-800000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Words of two to four syllables: a consonant and a vowel each, some ending in a pulli
# consonant, drawn from a fixed seed so that every run types the same keys.
python3 - "$keys" >"$work/words" <<'PY'
import random, sys
consonants = "k ng s nj t N th n p m y r l v z L R n j sh s h kSh".split()
vowels = "a aa i ii u uu e ee ai o oo au".split()
finals = ["", "", "m", "n", "L", "r", "k"]
random.seed(17)
total, want = 0, int(sys.argv[1])
out = []
while total < want:
    word = "".join(random.choice(consonants) + random.choice(vowels)
                   for _ in range(random.randint(2, 4))) + random.choice(finals)
    out.append(word)
    total += len(word) + 1
sys.stdout.write("\n".join(out) + "\n")
PY
bytes=$(wc -c <"$work/words")
lines=$(wc -l <"$work/words")

best=""
for _ in 1 2 3; do
  TIMEFORMAT=%U+%S
  t=$( { time "$tool" --layout 0 --encoding 6 <"$work/words" >"$work/out"; } 2>&1 )
  t=$(echo "$t" | bc -l)
  [[ -z $best ]] || (( $(echo "$t < $best" | bc -l) )) && best=$t
done
writes=$(strace -f -c -e trace=write "$tool" --layout 0 --encoding 6 <"$work/words" 2>&1 >/dev/null |
         awk '$NF == "write" {print $4}')
per_key=$(echo "$best * 1000000000 / $bytes" | bc -l)
# The composer alone, best of three repetitions (the counter prints as "23.3s": ns per key).
press=$("$bench" --benchmark_filter='BM_Press/layout:0/encoding:6$' --benchmark_repetitions=3 2>/dev/null |
        grep -v '_mean\|_median\|_stddev\|_cv' | grep -o 'ns_per_key=[0-9.]*' | sed 's/ns_per_key=//' | sort -g | head -1)
printf 'input: %d keys in %d lines\n' "$bytes" "$lines"
printf 'tavel-type batch: %.3f s CPU (best of 3), %.1f ns per key, %s write calls\n' \
       "$best" "$per_key" "${writes:-?}"
printf 'engine_press_bench Press: %.1f ns per key\n' "$press"
printf 'ratio: %.2f\n' "$(echo "$per_key / $press" | bc -l)"
