// Time per key press of the composer over a long mixed key stream.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/composer.h"

namespace tavel::engine {
namespace {

// One recorded press: a virtual-key code and whether Shift was down.
struct Key {
  int vk;
  bool shift;
};

// Words, blanks, digits and symbols in the keys of each layout, repeated to ~10000 keys.
std::vector<Key> Stream(int layout) {
  std::string text;
  // Each layout gets its own key text. Any layout not named here, Tavel Indic among them, uses the
  // default text.
  switch (layout) {
    case kLayoutTavel:
      text = "vaNakkam thamiz nanRi sri kSha tra ntha ndraa ttha njja kai koa 12, ";
      break;
    case kLayoutTamil99:
      text = "vphhkf lks/f ;ius Y T hhq bhs ][d kjc iuf O; M 12, ";
      break;
    case kLayoutNewTypewriter:
      text = "tzf;fk; jkpH; ed;wp _ # bf f% ih > ~ 12, ";
      break;
    default:
      text = "namastee vaNakkamx kkh kaa HRI AUM nan=xRRi srii 12. ";
      break;
  }
  std::vector<Key> keys;
  // Whole copies of the text are appended until there are at least 10000 keys. The stream is
  // therefore a little longer than 10000 keys and ends at the end of a copy.
  while (keys.size() < 10000) {
    for (unsigned char c : text) {
      const auto key = UsKeyForCharacter(c);
      // A shifted character is preceded by its own Shift press, as a keyboard sends it. Press
      // passes Shift through without touching the composer's state.
      if (key->shift) keys.push_back({kVkShift, true});
      keys.push_back({key->virtualKey, key->shift});
    }
  }
  return keys;
}

void BM_Press(benchmark::State& state) {
  const int layout = static_cast<int>(state.range(0));
  const int encoding = static_cast<int>(state.range(1));
  const std::vector<Key> keys = Stream(layout);
  // One composer serves every iteration, so each pass begins in the state the previous pass left
  // behind.
  Composer composer;
  for (auto _ : state) {
    for (const Key& k : keys) {
      KeyEdit edit = composer.Press(k.vk, k.shift, encoding, layout);
      benchmark::DoNotOptimize(edit);
    }
  }
  // Each iteration types every key of the stream once, so the number of items is iterations times
  // stream length.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
  // Seconds of CPU per key, shown in nanoseconds.
  state.counters["ns_per_key"] = benchmark::Counter(
      static_cast<double>(keys.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

// Each Args pair is a layout number and then an encoding number. The Tavel Indic / Devanagari pair
// goes through the Indic composer instead of the Tamil tables.
BENCHMARK(BM_Press)
    ->ArgNames({"layout", "encoding"})
    ->Args({kLayoutTavel, kUnicodeTamil})
    ->Args({kLayoutTavel, kTscii})
    ->Args({kLayoutTamil99, kUnicodeTamil})
    ->Args({kLayoutNewTypewriter, kTavel})
    ->Args({kLayoutTavelIndic, kUnicodeDevanagari});

}  // namespace
}  // namespace tavel::engine
