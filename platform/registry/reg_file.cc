#include "platform/registry/reg_file.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "tavel/text.h"
#include "tavel/utf.h"

namespace tavel::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeaderV5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kEol = "\r\n";
constexpr size_t kWrapColumn = 76;

// Blanks off both ends, and the CR that a CR LF line end leaves behind.
std::string_view Trim(std::string_view s) {
  s = TrimBlanks(s);
  while (s.ends_with('\r')) s = TrimBlanks(s.substr(0, s.size() - 1));
  return s;
}

bool HasControl(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  uint32_t n = 0;
  for (char c : s) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    n = n * 16 + static_cast<uint32_t>(d);
  }
  return n;
}

// Reads a quoted string at the start of `s` (which starts with '"'); `s` is advanced past the
// closing quote. Only \\ and \" are escapes; any other backslash stands for itself.
std::optional<std::string> ReadQuoted(std::string_view& s) {
  std::string out;
  size_t i = 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out.push_back(s[i + 1]);
      i += 2;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return std::nullopt;
}

struct HexData {
  uint32_t type = 3;  // plain "hex:" is binary data
  bool typed = false;
  std::string bytes;
};

// "hex:aa,bb" or "hex(N):aa,bb" with the continuation lines already joined.
std::optional<HexData> ParseHex(std::string_view s) {
  HexData out;
  s.remove_prefix(3);
  if (!s.empty() && s.front() == '(') {
    const size_t close = s.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    const auto type = ParseHexNumber(s.substr(1, close - 1), 8);
    if (!type) return std::nullopt;
    out.type = *type;
    out.typed = true;
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != ':') return std::nullopt;
  s.remove_prefix(1);
  s = Trim(s);
  while (!s.empty()) {
    s = Trim(s);
    if (s.size() < 2) return std::nullopt;
    const auto byte = ParseHexNumber(s.substr(0, 2), 2);
    if (!byte) return std::nullopt;
    out.bytes.push_back(static_cast<char>(*byte));
    s.remove_prefix(2);
    s = Trim(s);
    if (s.empty()) break;
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    if (Trim(s).empty()) return std::nullopt;  // a dangling comma: the line was cut short
  }
  return out;
}

std::string HexText(const HexData& hex) {
  std::string out = "hex";
  if (hex.typed) {
    char type[8];
    out += '(';
    out.append(type, std::to_chars(type, type + sizeof type, hex.type, 16).ptr);
    out += ')';
  }
  out += ':';
  for (size_t i = 0; i < hex.bytes.size(); ++i) {
    if (i > 0) out += ',';
    AppendHexByte(out, static_cast<unsigned char>(hex.bytes[i]), HexLetters::kLower);
  }
  return out;
}

std::optional<Value> ValueFromHex(const HexData& hex) {
  if (hex.typed && hex.type == 1) {  // a string written byte by byte
    std::string bytes = hex.bytes;
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return Value::String(std::move(bytes));
  }
  if (hex.typed && hex.type == 4 && hex.bytes.size() == 4) {  // a little-endian integer
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(hex.bytes[i]);
    return Value::Integer(n);
  }
  return Value{ValueType::Other, HexText(hex), 0};
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view root_name) : text_(text), rootName_(root_name) {}

  ParsedFile Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    bool header_seen = false;
    std::string_view line;
    while (NextLine(line)) {
      const std::string_view trimmed = Trim(line);
      if (trimmed.empty()) continue;
      if (!header_seen) {
        header_seen = true;
        if (trimmed == kHeader || trimmed == kHeaderV5) continue;
        Problem("the file does not start with " + std::string(kHeader));
      }
      Line(trimmed);
    }
    return std::move(out_);
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  void Problem(const std::string& what) {
    out_.problems.push_back("line " + std::to_string(lineNumber_) + ": " + what);
  }

  void Line(std::string_view line) {
    if (line.front() == ';') return;
    if (line.front() == '[') return Section(line);
    if (line.front() == '"' || line.front() == '@') return ValueLine(line);
    Problem("not a key or a value");
  }

  void Section(std::string_view line) {
    key_ = nullptr;
    skipping_ = true;
    if (line.back() != ']') return Problem("key name not closed by ]");
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') return Problem("deleting a key is not supported");
    const size_t slash = path.find('\\');
    const std::string_view root = path.substr(0, slash);
    if (!NamesEqual(root, rootName_)) {
      return Problem("key outside " + std::string(rootName_));
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const std::vector<std::string_view> parts = SplitKeyPath(path);
    if (parts.size() > kMaxKeyDepth) return Problem("key nested too deeply");
    for (std::string_view part : parts) {
      if (!IsStorableKeyName(part)) return Problem("invalid key name");
    }
    Key* key = &out_.root;
    for (std::string_view part : parts) key = &key->Child(part);
    key_ = key;
    skipping_ = false;
  }

  void ValueLine(std::string_view line) {
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      auto quoted = ReadQuoted(line);
      if (!quoted) return Problem("value name not closed by \"");
      name = std::move(*quoted);
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return Problem("= missing after the value name");
    line = Trim(line.substr(1));

    // Binary data may go on over several lines, each but the last ending in a backslash.
    std::string joined;
    if (StartsWithIgnoringCase(line, "hex")) {
      joined = std::string(line);
      while (!joined.empty() && joined.back() == '\\') {
        joined.pop_back();
        std::string_view next;
        if (!NextLine(next)) return Problem("value cut short at the end of the file");
        joined += Trim(next);
      }
      line = joined;
    }

    if (key_ == nullptr) {
      if (!skipping_) Problem("value outside any key");
      return;  // a section already reported as unreadable
    }
    if (!IsStorableValueName(name)) return Problem("invalid value name");

    std::optional<Value> value;
    if (line.empty()) {
      return Problem("value data missing");
    } else if (line.front() == '"') {
      auto text = ReadQuoted(line);
      if (!text) return Problem("string not closed by \"");
      if (!Trim(line).empty()) return Problem("text after the closing \"");
      value = Value::String(std::move(*text));
    } else if (StartsWithIgnoringCase(line, "dword:")) {
      const auto n = ParseHexNumber(line.substr(6), 8);
      if (!n) return Problem("dword needs 1 to 8 hex digits");
      value = Value::Integer(*n);
    } else if (StartsWithIgnoringCase(line, "hex")) {
      const auto hex = ParseHex(line);
      if (!hex) return Problem("malformed hex data");
      value = ValueFromHex(*hex);
    } else if (line == "-") {
      return Problem("deleting a value is not supported");
    } else {
      return Problem("unknown value data");
    }
    key_->SetValue(name, std::move(*value));
  }

  std::string_view text_;
  std::string_view rootName_;
  size_t pos_ = 0;
  size_t lineNumber_ = 0;
  Key* key_ = nullptr;
  bool skipping_ = false;
  ParsedFile out_;
};

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Hex data wrapped as the format expects: a backslash ends every line but the last.
void AppendWrappedHex(std::string& out, size_t line_start, std::string_view hex) {
  size_t column = out.size() - line_start;
  size_t i = 0;
  while (i < hex.size()) {
    size_t next = hex.find(',', i);
    next = next == std::string_view::npos ? hex.size() : next + 1;
    const std::string_view piece = hex.substr(i, next - i);
    // The type prefix stays on the line of the name, however long the name is.
    if (i > 0 && column + piece.size() > kWrapColumn) {
      out += '\\';
      out += kEol;
      out += "  ";
      column = 2;
    }
    out += piece;
    column += piece.size();
    i = next;
  }
}

void AppendValue(std::string& out, std::string_view name, const Value& value) {
  const size_t line_start = out.size();
  if (name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, name);
  }
  out += '=';
  switch (value.type) {
    case ValueType::String:
      if (!HasControl(value.text) && IsValidUtf8(value.text)) {
        AppendQuoted(out, value.text);
      } else {
        HexData hex{1, true, value.text + '\0'};
        AppendWrappedHex(out, line_start, HexText(hex));
      }
      break;
    case ValueType::Integer: {
      out += "dword:";
      for (int shift = 24; shift >= 0; shift -= 8) {
        AppendHexByte(out, static_cast<unsigned char>(value.number >> shift), HexLetters::kLower);
      }
      break;
    }
    case ValueType::Other:
      AppendWrappedHex(out, line_start, value.text);
      break;
  }
  out += kEol;
}

void AppendKey(std::string& out, const Key& key, std::string& path, bool is_root) {
  if (!is_root || !key.values().empty()) {
    out += '[';
    out += path;
    out += ']';
    out += kEol;
    for (const auto& [name, value] : key.values()) AppendValue(out, name, value);
    out += kEol;
  }
  for (size_t i = 0; i < key.child_count(); ++i) {
    const Key& child = key.child(i);
    const size_t keep = path.size();
    path += '\\';
    path += child.name();
    AppendKey(out, child, path, false);
    path.resize(keep);
  }
}

}  // namespace

bool IsStorableKeyName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxKeyNameLength && !HasControl(name) &&
         name.find('\\') == std::string_view::npos;
}

bool IsStorableValueName(std::string_view name) {
  return name.size() <= kMaxValueNameLength && !HasControl(name);
}

ParsedFile ParseRegFile(std::string_view text, std::string_view root_name) {
  return Parser(text, root_name).Run();
}

std::string FormatRegFile(const Key& root, std::string_view root_name) {
  std::string out(kHeader);
  out += kEol;
  out += kEol;
  std::string path(root_name);
  AppendKey(out, root, path, true);
  return out;
}

}  // namespace tavel::registry
