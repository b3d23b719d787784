/*
 * Checks the REGEDIT4 reader and writer on their own. ParseRegFile turns text into a Key tree plus
 * a list of problems, and FormatRegFile turns a tree back into text. Hand-written files cover
 * every line form, damaged lines and headers, and cut or foreign input, and the exact written text
 * and a full round trip are pinned. Damage must cost only the affected value or section, with one
 * numbered problem each. Name matching must fold only ASCII letters while keeping the first
 * spelling.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/reg_file.h"

namespace tavel::registry {

// Readable failures: "integer 4", "string \"Kavi\"".
void PrintTo(const Value& v, std::ostream* os) {
  // Defined in this namespace so gtest finds it by argument-dependent lookup when a Value
  // comparison fails. registry_test.cc declares and reuses it.
  if (v.type == ValueType::Integer) *os << "integer " << v.number;
  else *os << (v.type == ValueType::String ? "string " : "other ") << testing::PrintToString(v.text);
}

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kIni = "software\\quorel systems\\quorel9\\ini";

// Returns the fixed text <missing> for a missing key, a missing value or a non-string value, so
// one EXPECT_EQ covers all three.
std::string Text(const Key& root, std::string_view key, std::string_view name) {
  const Key* k = root.Find(key);
  const Value* v = k ? k->FindValue(name) : nullptr;
  return v && v->type == ValueType::String ? v->text : "<missing>";
}

// Mixes CRLF and bare LF endings, spaces around =, a backslash continuation and an empty hex value
// in one file. The reader must take all of them without a problem.
TEST(RegFile, ReadsEveryKindOfLine) {
  const std::string file =
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Quorel Systems\\Quorel9\\ini]\r\n"
      "@=\"default\"\r\n"
      "\"NameEnglish\"=\"Kavitha \\\"Kavi\\\" C:\\\\docs\"\r\n"
      "\"KbdType\" = dword:00000004\r\n"
      "\"ComType\"=dword:ffffffff\r\n"
      "\"NameTamil\"=hex(1):ae,e4,00\r\n"
      "\"Four\"=hex(4):01,02,00,00\r\n"
      "\"Path\"=hex(2):25,00,48,00,\\\r\n"
      "  4f,00,00,00\r\n"
      "\"Blob\"=hex:\r\n"
      "\n"
      "[HKEY_CURRENT_USER\\software\\quorel systems\\quorel9\\kbd]\n"
      "\"conso1stKey\"=\"k\"\n";
  const ParsedFile parsed = ParseRegFile(file, kRoot);
  // The streamed message is built only when the check fails, that is when problems is not empty,
  // so the index is in range.
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems[0];

  const Key* ini = parsed.root.Find(kIni);
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(Text(parsed.root, kIni, ""), "default");
  EXPECT_EQ(Text(parsed.root, kIni, "NameEnglish"), "Kavitha \"Kavi\" C:\\docs");
  // A dword of eight hex digits becomes an Integer. ffffffff on the next line shows the full
  // 32-bit range is accepted.
  EXPECT_EQ(*ini->FindValue("KbdType"), Value::Integer(4));
  EXPECT_EQ(*ini->FindValue("ComType"), Value::Integer(0xFFFFFFFF));
  // hex(1) data becomes a String with its final 00 byte dropped.
  EXPECT_EQ(Text(parsed.root, kIni, "NameTamil"), "\xAE\xE4");
  // hex(4) bytes are read low byte first: 01,02,00,00 gives 0x201.
  EXPECT_EQ(*ini->FindValue("Four"), Value::Integer(0x201));
  // hex(2) stays Other, with its wrapped lines joined and the continuation's indentation removed,
  // so saving writes it back unchanged.
  EXPECT_EQ(*ini->FindValue("Path"),
            (Value{ValueType::Other, "hex(2):25,00,48,00,4f,00,00,00", 0}));
  EXPECT_EQ(*ini->FindValue("Blob"), (Value{ValueType::Other, "hex:", 0}));
  // Every path part and the value name differ in case from the file, yet the lookup succeeds.
  EXPECT_EQ(Text(parsed.root, "\\SOFTWARE\\Quorel Systems\\quorel9\\KBD", "CONSO1STKEY"), "k");
  // Intermediate keys keep the spelling they were first met with.
  EXPECT_EQ(parsed.root.Find("software")->name(), "Software");
}

// Each damaged line is reported with its number and skipped; the lines around it still read.
TEST(RegFile, DamagedPartsAreReportedAndSkipped) {
  const struct {
    const char* bad_line;
    const char* problem;
  } cases[] = {
      {"\"a\"=\"no closing quote", "string not closed"},
      {"\"a\"=\"x\" trailing", "text after the closing"},
      {"\"a\"=dword:123456789", "dword needs"},
      {"\"a\"=dword:xyz", "dword needs"},
      {"\"a\"=hex(1):4", "malformed hex"},
      {"\"a\"=hex(1):41,,42", "malformed hex"},
      {"\"a\"=hex(1):41,", "malformed hex"},
      {"\"a\"=hex(zz):41", "malformed hex"},
      {"\"a\"=-", "deleting a value"},
      {"\"a\"=", "value data missing"},
      {"\"a\"=whatever", "unknown value data"},
      {"\"a\" \"b\"", "= missing"},
      {"\"a", "value name not closed"},
      {"garbage", "not a key or a value"},
      {"\"a\tb\"=\"x\"", "invalid value name"},
  };
  // Each file puts the bad line fifth: REGEDIT4, a blank line, the header, before, then the bad
  // line.
  for (const auto& c : cases) {
    const std::string file = std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\k]\n\"before\"=\"1\"\n") +
                             c.bad_line + "\n\"after\"=\"2\"\n";
    const ParsedFile parsed = ParseRegFile(file, kRoot);
    ASSERT_EQ(parsed.problems.size(), 1u) << c.bad_line;
    EXPECT_TRUE(parsed.problems[0].starts_with("line 5: ")) << parsed.problems[0];
    EXPECT_NE(parsed.problems[0].find(c.problem), std::string::npos) << parsed.problems[0];
    EXPECT_EQ(Text(parsed.root, "k", "before"), "1") << c.bad_line;
    EXPECT_EQ(Text(parsed.root, "k", "after"), "2") << c.bad_line;
    // Exactly two values shows the damaged line added nothing, not even under a partial name.
    EXPECT_EQ(parsed.root.Find("k")->values().size(), 2u) << c.bad_line;
  }
}

TEST(RegFile, UnreadableSectionsLoseOnlyTheirOwnValues) {
  std::string deep_path;
  // 600 levels is more than the parser accepts for a key path.
  for (int i = 0; i < 600; ++i) deep_path += "\\a";
  const struct {
    std::string header;
    const char* problem;
  } cases[] = {
      {"[HKEY_LOCAL_MACHINE\\k]", "key outside HKEY_CURRENT_USER"},
      {"[HKEY_CURRENT_USER\\k", "not closed by ]"},
      {"[-HKEY_CURRENT_USER\\k]", "deleting a key"},
      {"[HKEY_CURRENT_USER" + deep_path + "]", "nested too deeply"},
      {"[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]", "invalid key name"},
  };
  for (const auto& c : cases) {
    const std::string file = "REGEDIT4\n[HKEY_CURRENT_USER\\good]\n\"v\"=\"1\"\n" + c.header +
                             "\n\"lost\"=\"x\"\n\"lost2\"=hex:01,\\\n 02\n"
                             "[HKEY_CURRENT_USER\\good2]\n\"v\"=\"2\"\n";
    const ParsedFile parsed = ParseRegFile(file, kRoot);
    ASSERT_EQ(parsed.problems.size(), 1u) << c.header.substr(0, 40);
    EXPECT_NE(parsed.problems[0].find("line 4: "), std::string::npos);
    EXPECT_NE(parsed.problems[0].find(c.problem), std::string::npos) << parsed.problems[0];
    EXPECT_EQ(Text(parsed.root, "good", "v"), "1");
    EXPECT_EQ(Text(parsed.root, "good2", "v"), "2");
    // Only good and good2: the refused header created no key k.
    EXPECT_EQ(parsed.root.child_count(), 2u);
  }
}

TEST(RegFile, TruncatedAndForeignFiles) {
  // Cut in the middle of a wrapped value: the value is missing, the rest is kept.
  ParsedFile cut = ParseRegFile("REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"a\"=\"1\"\n\"b\"=hex:01,\\", kRoot);
  // The continuation runs into the end of the input, and only the cut value is lost.
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_NE(cut.problems[0].find("cut short"), std::string::npos);
  EXPECT_EQ(Text(cut.root, "k", "a"), "1");
  EXPECT_EQ(cut.root.Find("k")->FindValue("b"), nullptr);

  // Not a registry file at all: reported, nothing read, no crash.
  ParsedFile foreign = ParseRegFile("\x7f" "ELF\x02\x01\x01\x00\x00\x00", kRoot);
  EXPECT_GE(foreign.problems.size(), 1u);
  EXPECT_NE(foreign.problems[0].find("does not start with REGEDIT4"), std::string::npos);
  // Input not starting with REGEDIT4 yields no keys. At least one problem is required, not exactly
  // one.
  EXPECT_EQ(foreign.root.child_count(), 0u);

  // Values before any key belong nowhere.
  ParsedFile orphan = ParseRegFile("REGEDIT4\n\"a\"=\"1\"\n", kRoot);
  ASSERT_EQ(orphan.problems.size(), 1u);
  EXPECT_NE(orphan.problems[0].find("outside any key"), std::string::npos);

  EXPECT_TRUE(ParseRegFile("", kRoot).problems.empty());
}

TEST(RegFile, WritesTheExpectedText) {
  Key root;
  Key& ini = root.Create(kIni);
  ini.SetValue("NameEnglish", Value::String("Kavi \"K\" C:\\x"));
  ini.SetValue("CharSet", Value::Integer(6));
  ini.SetValue("", Value::String(""));
  root.Create("software\\empty");
  // Pins the format: CRLF endings and a header for every key, intermediate ones included, with
  // parents before children in creation order. Values appear in the order set, the empty name is
  // written as @, quotes and backslashes are escaped, dwords take eight hex digits, and a blank
  // line closes every section.
  EXPECT_EQ(FormatRegFile(root, kRoot),
            "REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER\\software]\r\n\r\n"
            "[HKEY_CURRENT_USER\\software\\quorel systems]\r\n\r\n"
            "[HKEY_CURRENT_USER\\software\\quorel systems\\quorel9]\r\n\r\n"
            "[HKEY_CURRENT_USER\\software\\quorel systems\\quorel9\\ini]\r\n"
            "\"NameEnglish\"=\"Kavi \\\"K\\\" C:\\\\x\"\r\n"
            "\"CharSet\"=dword:00000006\r\n"
            "@=\"\"\r\n\r\n"
            "[HKEY_CURRENT_USER\\software\\empty]\r\n\r\n");
}

// What is written reads back byte for byte, whatever the strings hold.
TEST(RegFile, EveryValueSurvivesWritingAndReading) {
  std::string all_bytes;
  // Every byte value from 0 to 255, so no byte the writer might escape or encode goes untested.
  for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  const std::string strings[] = {
      "",
      "plain",
      "\xE0\xAE\x95\xE0\xAF\x8D",          // UTF-8 Tamil
      "\xAA\xE4\xA4",                      // 8-bit Tamil (not UTF-8)
      "two\r\nlines",
      "ends in backslash\\",
      "\"quoted\"",
      std::string("nul\0inside", 10),
      all_bytes,
      std::string(300, '\xB5'),             // long enough to be wrapped as hex
  };
  Key root;
  Key& key = root.Create("a\\b");
  for (size_t i = 0; i < std::size(strings); ++i) {
    // Names s0, s1 ... keep each string's index for failure messages.
    key.SetValue("s" + std::to_string(i), Value::String(strings[i]));
  }
  // 0x80000000 checks that the top bit survives.
  key.SetValue("min", Value::Integer(0x80000000u));
  key.SetValue("other", Value{ValueType::Other, "hex(7):41,00,00,00", 0});
  key.SetValue("quote\"and\\slash", Value::Integer(1));
  key.SetValue(std::string(90, 'n'), Value::String("\xAA"));  // a name longer than a line
  root.Create("Empty Key");

  const std::string text = FormatRegFile(root, kRoot);
  // Hex data is wrapped to short lines; only a long name makes a long line.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line(text.data() + start, end - start);
    // Only the line with the 90-character name may pass 80; every other line, hex included, must
    // fit.
    if (line.substr(0, 4) != "\"nnn") {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
  const ParsedFile back = ParseRegFile(text, kRoot);
  EXPECT_TRUE(back.problems.empty()) << back.problems[0];
  // Key equality compares names as stored, values and sub-key order, so spelling and order are
  // checked as well as contents.
  EXPECT_TRUE(back.root == root);
}

TEST(RegFile, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Key root;
  root.Create("Software\\Quorel").SetValue("KbdType", Value::Integer(1));
  // Different case reaches the same two keys, so the root keeps one child and the value is
  // overwritten.
  root.Create("SOFTWARE\\quorel").SetValue("kbdtype", Value::Integer(2));
  ASSERT_EQ(root.child_count(), 1u);
  const Key* k = root.Find("\\software\\QUOREL\\");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->name(), "Quorel");
  ASSERT_EQ(k->values().size(), 1u);
  // The replaced value keeps its first spelling while taking the new number.
  EXPECT_EQ(k->values()[0].first, "KbdType");
  EXPECT_EQ(k->values()[0].second, Value::Integer(2));
  // Only ASCII letters fold; other bytes must match exactly.
  EXPECT_FALSE(NamesEqual("\xC3\xA9", "\xC3\x89"));
  // Erasing the sub-key by another spelling removes it alone; its parent remains.
  EXPECT_TRUE(root.Erase("software\\QUOREL"));
  EXPECT_EQ(root.Find("software\\quorel"), nullptr);
  EXPECT_NE(root.Find("software"), nullptr);
}

}  // namespace
}  // namespace tavel::registry
