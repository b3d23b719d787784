// Press runs inside the keyboard path of every application: it must never touch the heap.
// This binary replaces the global allocation functions to count calls around Press.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "engine/composer.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tavel::engine {
namespace {

struct Key {
  int vk;
  bool shift;
};

std::vector<Key> KeysFor(std::string_view text) {
  std::vector<Key> keys;
  for (unsigned char c : text) {
    const auto key = UsKeyForCharacter(c);
    if (key) keys.push_back({key->virtualKey, key->shift});
  }
  keys.push_back({0x70, false});  // F1
  keys.push_back({0x61, false});  // keypad 1
  keys.push_back({kVkShift, true});
  return keys;
}

TEST(PressAllocation, NoHeapInAnyLayoutOrEncoding) {
  // Every printable key, and words that walk through clusters, doubling, the caret bytes,
  // vowel signs, Indic aspirates and viramas.
  std::string stream =
      "vaNakkam thamiz nanRi sri ntha ndra ttha njja hhhq ;l ^9 %f f% kkh AUM HRI ";
  for (char c = 0x21; c <= 0x7E; ++c) stream += c;
  const std::vector<Key> keys = KeysFor(stream);

  Composer composer;
  composer.LoadTavelLayout({.newTa = true, .userKeyboard = true, .conso1stKey = "qwerty"});
  long total = 0;
  for (int layout = 0; layout < kLayoutCount; ++layout) {
    for (int encoding = 0; encoding < kEncodingCount; ++encoding) {
      counting = true;
      for (const Key& k : keys) total += composer.Press(k.vk, k.shift, encoding, layout).size;
      counting = false;
      EXPECT_EQ(allocations.load(), 0) << "layout " << layout << " encoding " << encoding;
    }
  }
  EXPECT_GT(total, 0);  // the stream did type something
}

// The counter itself works: an allocation while counting is seen.
TEST(PressAllocation, CounterSeesAllocations) {
  const long before = allocations.load();
  counting = true;
  auto* p = new std::vector<int>(100);
  counting = false;
  delete p;
  EXPECT_GT(allocations.load(), before);
  allocations = 0;
}

}  // namespace
}  // namespace tavel::engine
