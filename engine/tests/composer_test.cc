#include "engine/composer.h"

#include <gtest/gtest.h>

#include "engine/tests/test_util.h"

namespace tavel::engine {
namespace {

using testing::Type;
using testing::TypeWith;

constexpr int kNumpad1 = 0x61;  // same value as "a": must not be taken for it
constexpr int kF11 = 0x7A;      // same value as "z"

TEST(Translate, FixedUsLayout) {
  struct Case {
    int vk;
    bool shift;
    KeyChar key;
  };
  const Case cases[] = {
      {'A', false, 'a'},
      {'A', true, 'A'},
      {'Z', true, 'Z'},
      {'1', false, '1'},
      {'1', true, '!'},
      {'0', true, ')'},
      {'6', true, '^'},
      {'9', true, '('},
      {0xC0, false, '`'},
      {0xC0, true, '~'},
      {0xBD, true, '_'},
      {0xBB, true, '+'},
      {0xDB, false, '['},
      {0xDD, true, '}'},
      {0xBA, true, ':'},
      {0xDE, true, '"'},
      {0xBC, true, '<'},
      {0xBE, true, '>'},
      {0xBF, false, '/'},
      {0xDC, true, '|'},
      {0x10, true, 0},
      {0x20, false, kNonTextKey | 0x20},
      {kNumpad1, false, kNonTextKey | kNumpad1},
      {kF11, true, kNonTextKey | kF11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Translate(c.vk, c.shift), c.key) << std::hex << c.vk << " shift " << c.shift;
  }
  // Every printable ASCII character has a key, and that key gives it back.
  for (char32_t ch = 0x21; ch <= 0x7E; ++ch) {
    const auto key = UsKeyForCharacter(ch);
    ASSERT_TRUE(key) << static_cast<char>(ch);
    EXPECT_EQ(Translate(key->virtualKey, key->shift), ch);
  }
  EXPECT_FALSE(UsKeyForCharacter(U'த'));
}

struct WordCase {
  int layout;
  const char* keys;
  const char* unicode;  // with encoding 6
  const char* tscii;    // hex, with encoding 2
};

// Real words in every layout, in Unicode Tamil and in TSCII.
TEST(Compose, RealWordsInEveryLayout) {
  const char* kVanakkam = "C5 BD EC B8 F5";
  const char* kThamiz = "BE C1 A2 FA";
  const char* kNanri = "BF FD C8 A2";
  const WordCase cases[] = {
      {kLayoutTavel, "vaNakkam", "வணக்கம்", kVanakkam},
      {kLayoutTavel, "thamiz", "தமிழ்", kThamiz},
      {kLayoutTavel, "wanRi", "நன்றி", kNanri},
      {kLayoutTavel, " nanRi", " நன்றி", "20 BF FD C8 A2"},
      {kLayoutTavel, "sri", "ஸ்ரீ", "82"},
      {kLayoutTavel, "xa", "க்ஷ", "87"},
      {kLayoutTamil99, "vphhkf", "வணக்கம்", kVanakkam},
      {kLayoutTamil99, "lks/f", "தமிழ்", kThamiz},
      {kLayoutTamil99, ";ius", "நன்றி", kNanri},
      {kLayoutTamil99, "Y", "ஸ்ரீ", "82"},
      {kLayoutTamil99, "T", "க்ஷ", "87"},
      {kLayoutTamil97, "u[jfjkf", "வணக்கம்", kVanakkam},
      {kLayoutTamil97, "ikdbf", "தமிழ்", kThamiz},
      {kLayoutTamil97, ";oftd", "நன்றி", kNanri},
      {kLayoutTamil97, "Y", "ஸ்ரீ", "82"},
      {kLayoutTamil97, "{", "க்ஷ", "87"},
      {kLayoutQuorel6, "u[jgjkg", "வணக்கம்", kVanakkam},
      {kLayoutQuorel6, "hkd]g", "தமிழ்", kThamiz},
      {kLayoutQuorel6, "'ogyd", "நன்றி", kNanri},
      {kLayoutQuorel6, "U", "ஸ்ரீ", "82"},
      {kLayoutQuorel6, "L", "க்ஷ", "87"},
      {kLayoutMylai98, "vhkfkmf", "வணக்கம்", kVanakkam},
      {kLayoutMylai98, "tmizf", "தமிழ்", kThamiz},
      {kLayoutMylai98, "njfbi", "நன்றி", kNanri},
      {kLayoutMylai98, "!", "ஸ்ரீ", "82"},
      {kLayoutMylai98, "X", "க்ஷ", "87"},
      {kLayoutNewTypewriter, "tzf;fk;", "வணக்கம்", kVanakkam},
      {kLayoutNewTypewriter, "jkpH;", "தமிழ்", kThamiz},
      {kLayoutNewTypewriter, "ed;wp", "நன்றி", kNanri},
      {kLayoutNewTypewriter, "_", "ஸ்ரீ", "82"},
      {kLayoutNewTypewriter, "#", "க்ஷ", "87"},
      {kLayoutOldTypewriter, "tz;ff;k", "வணக்கம்", kVanakkam},
      {kLayoutOldTypewriter, "jpk;H", "தமிழ்", kThamiz},
      {kLayoutOldTypewriter, "e;dpw", "நன்றி", kNanri},
      {kLayoutOldTypewriter, "_", "ஸ்ரீ", "82"},
      {kLayoutOldTypewriter, "#", "க்ஷ", "87"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Type(c.keys, c.layout, kUnicodeTamil), c.unicode) << c.layout << " " << c.keys;
    EXPECT_EQ(Type(c.keys, c.layout, kTscii), c.tscii) << c.layout << " " << c.keys;
  }
}

struct TypingCase {
  int layout;
  int encoding;
  const char* keys;
  const char* expected;  // UTF-8 for Unicode encodings, hex bytes otherwise
};

TEST(Compose, TavelLayout) {
  const TypingCase cases[] = {
      {0, kUnicodeTamil, "tra", "ற்ற"},
      {0, kUnicodeTamil, "ntha", "ந்த"},
      {0, kUnicodeTamil, "nda", "ண்ட"},
      {0, kUnicodeTamil, "ndra", "ன்ற"},
      {0, kUnicodeTamil, "tta", "ட்ட"},
      {0, kUnicodeTamil, "ttha", "த்த"},
      {0, kUnicodeTamil, "njja", "ஞ்ச"},
      {0, kUnicodeTamil, "sRi", "ஸ்ரீ"},
      {0, kUnicodeTamil, "t", "ட்"},
      {0, kUnicodeTamil, "n", "ன்"},
      {0, kUnicodeTamil, " n", " ந்"},
      {0, kUnicodeTamil, " ng", " ங்"},
      {0, kUnicodeTamil, "kaa", "கா"},
      {0, kUnicodeTamil, "kae", "கே"},
      {0, kUnicodeTamil, "kai", "கை"},
      {0, kUnicodeTamil, "koa", "கோ"},
      {0, kUnicodeTamil, "kau", "கௌ"},
      {0, kUnicodeTamil, "ai", "ஐ"},
      {0, kUnicodeTamil, "q", "ஃ"},
      {0, kUnicodeTamil, "k*", "க்*"},  // an unknown key passes on, the consonant stays
      {0, kUnicodeTamil, "^", "^"},    // no bare-sign key in the default variant
      // The vowel after a two-key cluster erases the cluster's tail: two units where the
      // pulli is a unit of its own, one where it is part of the dead consonant's byte.
      {0, kTab, "tra", "F8 A2 F8"},
      {0, kTavel, "tra", "ED E9"},
      {0, kTscii, "tra", "FC C8"},
      {0, kTam, "tra", "9F F8"},
      {0, kRomanised, "vaNakkam", "76 61 4E 61 6B 6B 61 6D"},
      {0, kQuorel6, "kaa", "8D 5B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Type(c.keys, c.layout, c.encoding), c.expected) << c.encoding << " " << c.keys;
  }
}

TEST(Compose, Tamil99) {
  const TypingCase cases[] = {
      {1, kUnicodeTamil, "hq", "கா"},
      {1, kUnicodeTamil, "hh", "க்க"},
      {1, kUnicodeTamil, "hhh", "க்கக"},
      {1, kUnicodeTamil, "hhhh", "க்கக்க"},
      {1, kUnicodeTamil, ";l", "ந்த"},
      {1, kUnicodeTamil, "bh", "ங்க"},
      {1, kUnicodeTamil, "][", "ஞ்ச"},
      {1, kUnicodeTamil, "po", "ண்ட"},
      {1, kUnicodeTamil, "kj", "ம்ப"},
      {1, kUnicodeTamil, "iu", "ன்ற"},
      {1, kUnicodeTamil, "hhq", "க்கா"},
      {1, kUnicodeTamil, "hhg", "க்கெ"},
      {1, kUnicodeTamil, "YY", "ஸ்ரீஸ்ரீ"},  // Y never doubles
      {1, kUnicodeTamil, "hf", "க்"},
      {1, kUnicodeTamil, "a", "அ"},
      {1, kUnicodeTamil, "O", "["},  // symbol bytes stay ASCII in Unicode
      {1, kUnicodeTamil, "M", "/"},
      {1, kTscii, "hhg", "EC A6 B8"},  // the pulli is rewritten before the prefix sign
      {1, kTam, "A", "96"},
      {1, kTam, "SB", "AD D1"},
      {1, kTavel, "^", "5E"},
      {1, kTavel, "^9", "93"},
      {1, kTavel, "^S", "A0"},
      {1, kTavel, "^k", "5E C0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Type(c.keys, c.layout, c.encoding), c.expected) << c.encoding << " " << c.keys;
  }
}

TEST(Compose, TypewritersAndOtherSyllabicLayouts) {
  const TypingCase cases[] = {
      // Old Typewriter: the sign first, then the consonant, in one insertion.
      {5, kUnicodeTamil, "%f", "கு"},
      {5, kUnicodeTamil, ";f", "க்"},
      {4, kUnicodeTamil, "f%", "கு"},
      {4, kUnicodeTamil, "%", ""},  // a modifier with nothing to modify types nothing
      {4, kUnicodeTamil, "m", "அ"},
      {4, kUnicodeTamil, "o", "டி"},
      {4, kTavel, "i", "80"},  // stand-alone ை: the prefix byte of ஜை
      {4, kTavel, "h", "91"},  // stand-alone ா: the second byte of ஜா
      {4, kTavel, "bf", "97 8D"},
      {4, kTavel, ">", "2D"},
      {4, kTavel, "~", "2A"},
      {3, kTavel, "@", "A9"},
      {3, kTavel, "Q", "E6"},
      {3, kUnicodeTamil, "kI", "கீ"},
      {3, kUnicodeTamil, "ki", "கி"},
      {2, kUnicodeTamil, "Q", "("},
      {2, kUnicodeTamil, "jf", "க்"},
      {2, kUnicodeTamil, "sj", "ஆக"},
      {7, kUnicodeTamil, "~", "'"},
      {7, kUnicodeTamil, "js", "கா"},
      {7, kUnicodeTamil, "jbs", "கஆ"},  // "b" is the inherent a: a second vowel key starts anew
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Type(c.keys, c.layout, c.encoding), c.expected)
        << "layout " << c.layout << " encoding " << c.encoding << " " << c.keys;
  }
}

// The edits themselves, key by key: what is erased and what is inserted.
TEST(Press, EditsAndBookkeeping) {
  Composer c;
  KeyEdit e = c.Press('K', false, kUnicodeTamil, kLayoutTavel);
  EXPECT_FALSE(e.passThrough);
  EXPECT_FALSE(e.replace);
  EXPECT_EQ(e.text(), u"க்");
  e = c.Press('A', false, kUnicodeTamil, kLayoutTavel);
  EXPECT_TRUE(e.replace);
  EXPECT_EQ(e.eraseUnits, 2);
  EXPECT_EQ(e.text(), u"க");
  e = c.Press('A', false, kUnicodeTamil, kLayoutTavel);
  EXPECT_TRUE(e.replace);
  EXPECT_EQ(e.eraseUnits, 1);
  EXPECT_EQ(e.text(), u"கா");
  EXPECT_EQ(c.state().lastOutLen, 2);
  EXPECT_EQ(c.state().prevKey, 'a');

  // Tamil99: the vowel after a doubled consonant rewrites only the second one.
  Composer t;
  t.Press('H', false, kUnicodeTamil, kLayoutTamil99);
  e = t.Press('H', false, kUnicodeTamil, kLayoutTamil99);
  EXPECT_TRUE(e.replace);
  EXPECT_EQ(e.eraseUnits, 1);
  EXPECT_EQ(e.text(), u"க்க");
  e = t.Press('Q', false, kUnicodeTamil, kLayoutTamil99);
  EXPECT_EQ(e.eraseUnits, 1);
  EXPECT_EQ(e.text(), u"கா");

  // Typewriter: the modifier rewrites the consonant just typed.
  Composer w;
  w.Press('F', false, kTavel, kLayoutNewTypewriter);
  e = w.Press('5', true, kTavel, kLayoutNewTypewriter);
  EXPECT_TRUE(e.replace);
  EXPECT_EQ(e.eraseUnits, 1);
  EXPECT_EQ(e.size, 1);
  EXPECT_EQ(e.text()[0], 0x90);

  // A symbol in TAB after the cluster "tr": the vowel erases the two-byte tail.
  Composer b;
  b.Press('T', false, kTab, kLayoutTavel);
  b.Press('R', false, kTab, kLayoutTavel);
  e = b.Press('A', false, kTab, kLayoutTavel);
  EXPECT_EQ(e.eraseUnits, 2);
}

TEST(Press, NonTextKeysPassOnAndEndTheSyllable) {
  for (int vk : {kNumpad1, kF11, 0x70 /* F1 */, 0x08 /* Backspace */}) {
    Composer c;
    c.Press('H', false, kUnicodeTamil, kLayoutTamil99);
    const KeyEdit e = c.Press(vk, false, kUnicodeTamil, kLayoutTamil99);
    EXPECT_TRUE(e.passThrough) << vk;
    EXPECT_EQ(c.state().state, SyllableState::kIdle);
    EXPECT_EQ(c.state().prevKey, vk);
    EXPECT_EQ(c.state().lastOutLen, 0);
  }
  // After a passed key a vowel starts afresh instead of attaching to the consonant.
  Composer c;
  std::u16string text;
  TypeKeys(c, "h", kUnicodeTamil, kLayoutTamil99, text);
  c.Press(kF11, false, kUnicodeTamil, kLayoutTamil99);
  TypeKeys(c, "q", kUnicodeTamil, kLayoutTamil99, text);
  EXPECT_EQ(text, u"கஆ");
}

TEST(Press, ShiftAloneChangesNothing) {
  Composer c;
  c.Press('K', false, kUnicodeTamil, kLayoutTavel);
  const ComposerState before = c.state();
  const KeyEdit e = c.Press(kVkShift, true, kUnicodeTamil, kLayoutTavel);
  EXPECT_TRUE(e.passThrough);
  EXPECT_EQ(c.state().prevKey, before.prevKey);
  EXPECT_EQ(c.state().state, before.state);
  EXPECT_EQ(c.state().lastOutLen, before.lastOutLen);
  // The syllable continues through it.
  EXPECT_EQ(c.Press('A', false, kUnicodeTamil, kLayoutTavel).text(), u"க");
}

TEST(Press, ResetKeepsPendingFlags) {
  Composer c;
  std::u16string text;
  TypeKeys(c, "hh", kUnicodeTamil, kLayoutTamil99, text);
  ASSERT_TRUE(c.state().doubledPending);
  c.Reset();
  EXPECT_EQ(c.state().state, SyllableState::kIdle);
  EXPECT_EQ(c.state().prevKey, 0);
  EXPECT_EQ(c.state().lastOutLen, 0);
  EXPECT_TRUE(c.state().doubledPending);
  // A layout or encoding change is no reset: the syllable carries on.
  Composer d;
  d.Press('K', false, kUnicodeTamil, kLayoutTavel);
  EXPECT_EQ(d.Press('A', false, kTscii, kLayoutTavel).text(), u"\u00B8");
}

TEST(Press, EncodingsWithoutTableOrIndicLayoutIn8BitPassKeysOn) {
  Composer c;
  EXPECT_TRUE(c.Press('K', false, kTscii16, kLayoutTavel).passThrough);
  EXPECT_TRUE(c.Press('K', false, 42, kLayoutTavel).passThrough);
  EXPECT_TRUE(c.Press('K', false, kTavel, kLayoutTavelIndic).passThrough);
  EXPECT_TRUE(c.Press('K', false, kTavel, 8).passThrough);
}

TEST(LoadTavelLayout, VariantsAndUserKeys) {
  Composer c;
  EXPECT_EQ(TypeWith(c, "t", 0, kUnicodeTamil), "ட்");
  c.LoadTavelLayout({.newTa = true});
  c.Reset();
  EXPECT_EQ(TypeWith(c, "t", 0, kUnicodeTamil), "த்");
  c.Reset();
  EXPECT_EQ(TypeWith(c, "njja", 0, kUnicodeTamil), "ஞ்ச");
  c.Reset();
  EXPECT_EQ(TypeWith(c, "^8", 0, kTavel), "92");  // the bare-sign key of the ta variant
  // A setting that cannot be read leaves the rows as they are.
  c.LoadTavelLayout({});
  c.Reset();
  EXPECT_EQ(TypeWith(c, "t", 0, kUnicodeTamil), "த்");
  c.LoadTavelLayout({.newTa = false});
  c.Reset();
  EXPECT_EQ(TypeWith(c, "t", 0, kUnicodeTamil), "ட்");

  // User keys: position i of the user rows types the i-th consonant of the fixed order.
  Composer u;
  u.LoadTavelLayout({.newTa = false,
                     .userKeyboard = true,
                     .conso1stKey = "qvlnyNztdkmpwrLcgGSsjhW",
                     .conso2ndKey = "*******************h***"});
  EXPECT_EQ(TypeWith(u, "qa", 0, kUnicodeTamil), "ற");
  u.Reset();
  EXPECT_EQ(TypeWith(u, "sha", 0, kUnicodeTamil), "ஷ");
  u.Reset();
  EXPECT_EQ(TypeWith(u, "R", 0, kUnicodeTamil), "R");  // R is no longer a key
  EXPECT_EQ(u.tavelLayout().rows[3].data(), std::string_view(kUserConsonantOrder));
  EXPECT_EQ(u.tavelLayout().rows[6], BuiltInLayout(0).rows[6]);

  // A user row longer than a row holds is cut to 49 characters.
  Composer l;
  l.LoadTavelLayout({.userKeyboard = true, .conso1stKey = std::string(80, 'k')});
  EXPECT_EQ(std::string_view(l.tavelLayout().rows[0].data()), std::string(49, 'k'));
  // userKeyboard off: the user rows are ignored.
  Composer o;
  o.LoadTavelLayout({.userKeyboard = false, .conso1stKey = "q"});
  EXPECT_EQ(o.tavelLayout().rows[0], BuiltInLayout(0).rows[0]);
}

TEST(Composer, ContextsAreIndependentValues) {
  Composer a;
  std::u16string text;
  TypeKeys(a, "k", kUnicodeTamil, kLayoutTavel, text);
  Composer b = a;  // a copy carries the half-typed syllable
  EXPECT_EQ(b.Press('A', false, kUnicodeTamil, kLayoutTavel).text(), u"க");
  EXPECT_EQ(a.state().state, SyllableState::kOneConsonantKey);
  Composer fresh;
  EXPECT_EQ(fresh.Press('A', false, kUnicodeTamil, kLayoutTavel).text(), u"அ");
}

}  // namespace
}  // namespace tavel::engine
