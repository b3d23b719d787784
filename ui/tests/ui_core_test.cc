/*
 * Unit tests of the kit's pieces that are not widgets: Caption reading Tavel bytes, round trips
 * through every encoding, the version lines, and EngineLink bound to a fake set of exports. The
 * Tavel helper builds byte strings from consonant and vowel pairs with engine::Spell, so the cases
 * state the expected Unicode text instead of encoded bytes. FakeEngine's static fields hold the
 * state that its exported functions share and that the EngineLink test inspects.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/charset.h"
#include "ui/core/engine_link.h"
#include "ui/core/tamil_text.h"
#include "ui/core/version_texts.h"

namespace tavel::ui {
namespace {

std::string Tavel(std::initializer_list<std::pair<char, char>> letters) {
  std::string bytes;
  // Each pair is spelled separately and appended, so the result is the bytes joined in order.
  for (auto [consonant, vowel] : letters) bytes += engine::Spell(consonant, vowel, engine::kTavel);
  return bytes;
}

TEST(Caption, TavelBytesReadAsUnicodeInLogicalOrder) {
  const struct {
    std::string tavel;
    const char* shown;
  } cases[] = {
      {Tavel({{'t', 'a'}, {'m', 'i'}, {'z', 'q'}}), "தமிழ்"},
      // Prefix vowel signs stand before the consonant byte; Unicode puts them after.
      {Tavel({{'k', 'o'}, {'k', 'X'}, {'k', 'E'}}), "கொகைகே"},
      {Tavel({{'a', 'a'}, {'a', 'Q'}}), "அஔ"},
      {"OK " + Tavel({{'v', 'a'}, {'N', 'a'}, {'k', 'q'}, {'k', 'a'}, {'m', 'q'}}) + "!", "OK வணக்கம்!"},
  };
  // The expected text is printed on failure to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(Caption(c.tavel), c.shown) << c.shown;
}

TEST(TamilText, EveryEightBitEncodingSpellsAndReadsBackTheSameWords) {
  const std::string words = "வணக்கம் தமிழ் கொடை பௌர்ணமி ஸ்ரீ 2024";
  for (int e = engine::kTavel; e <= engine::kUnicodeTamil; ++e) {
    const auto bytes = Utf8ToTamil(words, e);
    ASSERT_TRUE(bytes) << e;
    if (e != engine::kUnicodeTamil) {
      // Only Unicode Tamil may equal the UTF-8 input; every other encoding must change the bytes.
      EXPECT_NE(*bytes, words) << e;
    }
    // Reading the bytes back must give the original words exactly.
    EXPECT_EQ(TamilToUtf8(*bytes, e), words) << engine::EncodingName(e);
  }
  EXPECT_FALSE(Utf8ToTamil("नमस्ते", engine::kTscii));   // not Tamil
  EXPECT_FALSE(Utf8ToTamil("\xe0\xae", engine::kTscii));  // cut UTF-8
  EXPECT_FALSE(TamilToUtf8("x", engine::kUnicodeDevanagari));
}

TEST(VersionTexts, AboutBoxLines) {
  const VersionNumbers v{1, 2, 3, 45};
  EXPECT_EQ(ProgramVersionLine(v), "Quorel Ver 1.2.3 (Build 45)");
  EXPECT_EQ(EngineVersionLine(v), "DLL Version 1.2.3 (Build 45)");
}

// A stand-in engine library: exports by name, some of them missing.
struct FakeEngine {
  static inline bool tamil = false;
  static inline int toggles = 0;
  static inline int encoding = 1;
  // Each function is looked up by its export name in the map below and reads or changes the shared
  // static state.
  static uint8_t IsTamilMode() { return tamil; }
  static uint8_t ToggleKB() {
    ++toggles;
    tamil = !tamil;
    return tamil;
  }
  static int32_t GetCharSet() { return encoding; }
  static uint8_t SetCharSet(int32_t e) {
    encoding = e;
    return 1;
  }
};

TEST(EngineLink, MissingExportsAreSkippedAndTamilModeIsAlignedOnlyWhenItDiffers) {
  const std::map<std::string, void*> exports = {
      {"isTamilMode", reinterpret_cast<void*>(&FakeEngine::IsTamilMode)},
      {"toggleKB", reinterpret_cast<void*>(&FakeEngine::ToggleKB)},
      {"GetCharSet", reinterpret_cast<void*>(&FakeEngine::GetCharSet)},
      {"SetCharSet", reinterpret_cast<void*>(&FakeEngine::SetCharSet)}};
  EngineLink link;
  EXPECT_FALSE(link.bound());
  // Before Bind, every call is skipped and reports false.
  EXPECT_FALSE(link.AlignTamilMode(true));
  link.Bind([&](const char* name) {
    auto it = exports.find(name);
    return it == exports.end() ? nullptr : it->second;
  });
  ASSERT_TRUE(link.bound());

  // Starting from tamil false, the first call toggles once; the second finds the mode already true
  // and does not toggle, so toggles stays 1.
  EXPECT_TRUE(link.AlignTamilMode(true));
  EXPECT_TRUE(link.AlignTamilMode(true));
  EXPECT_EQ(FakeEngine::toggles, 1);
  EXPECT_EQ(link.TamilMode(), true);

  EXPECT_TRUE(link.SetEncoding(2));
  EXPECT_EQ(link.Encoding(), 2);
  EXPECT_FALSE(link.SetLayout(1));  // no SetKbdType: skipped
  EXPECT_EQ(link.Layout(), std::nullopt);
  EXPECT_EQ(link.LayoutName(1), std::nullopt);

  link.Bind({});  // binding again forgets what was found before
  EXPECT_FALSE(link.bound());
  EXPECT_EQ(link.Encoding(), std::nullopt);
}

}  // namespace
}  // namespace tavel::ui
