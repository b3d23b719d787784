/*
 * Converts Tamil text between the suite's byte encodings and UTF-8 by way of a one-byte Unicode
 * form, in which ASCII stays itself and a byte b of 0x80 or more stands for code point 0x0B00 + b.
 * The matrices are generated once into a process-wide singleton, and a converter for each encoding
 * pair is built lazily under one lock.
 */
#include "ui/core/tamil_text.h"

#include <array>
#include <memory>
#include <mutex>

#include "engine/charset.h"
#include "matrix/convert.h"
#include "matrix/tools/mtxgen/generate.h"
#include "tavel/utf.h"

namespace tavel::ui {
namespace {

// Encodings 0 through kUnicodeTamil have a matrix, so the arrays indexed by encoding number hold
// that many entries.
constexpr int kTableEncodings = engine::kUnicodeTamil + 1;

// The generated matrix of each encoding with a table, by encoding number.
constexpr std::array<std::string_view, kTableEncodings> kMatrixFiles = {
    "tavel_roman.mtx", "tavel_tamil.mtx", "tscii17_tamil.mtx", "TAB_Tamil.mtx",
    "TAM_Tamil.mtx",   "q6_tamil.mtx",    "Unicode_s.mtx"};

class Matrices {
 public:
  static Matrices& Get() {
    static Matrices matrices;
    return matrices;
  }

  // Converters are built on first use and kept: captions are converted often, and a
  // LineConverter is not for two threads at once, hence the lock.
  std::string Convert(std::string_view text, int from, int to) {
    std::lock_guard lock(mutex_);
    auto& converter = converters_[from][to];
    if (!converter) converter = std::make_unique<LineConverter>(mtx_[from], mtx_[to]);
    return converter->ConvertLine(text, false, false);
  }

 private:
  Matrices() {
    // Each generated file whose name matches an encoding's entry in kMatrixFiles becomes that
    // encoding's matrix.
    for (auto& file : mtxgen::GenerateMatrices()) {
      for (int e = 0; e < kTableEncodings; ++e) {
        if (file.fileName == kMatrixFiles[e]) mtx_[e] = std::move(file.mtx);
      }
    }
  }
  std::mutex mutex_;
  std::array<MTX, kTableEncodings> mtx_;
  std::array<std::array<std::unique_ptr<LineConverter>, kTableEncodings>, kTableEncodings> converters_;
};

constexpr char32_t kTamilBlock = 0x0B80;

std::string OneByteUnicodeToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // For example, byte 0x85 becomes U+0B85 and byte 0x41 stays 'A', each appended as UTF-8.
    AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{0x0B00} + b);
  }
  return out;
}

std::optional<std::string> Utf8ToOneByteUnicode(std::string_view utf8) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto ch = DecodeUtf8(utf8, pos);
    if (!ch) return std::nullopt;
    if (*ch < 0x80) {
      out.push_back(static_cast<char>(*ch));
    } else if (*ch >= kTamilBlock && *ch < kTamilBlock + 0x80) {
      out.push_back(static_cast<char>(*ch - 0x0B00));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> TamilToUtf8(std::string_view bytes, int encoding) {
  if (!engine::HasTable(encoding)) return std::nullopt;
  if (encoding == engine::kUnicodeTamil) return std::string(bytes);
  return OneByteUnicodeToUtf8(Matrices::Get().Convert(bytes, encoding, engine::kUnicodeTamil));
}

std::optional<std::string> Utf8ToTamil(std::string_view utf8, int encoding) {
  if (!engine::HasTable(encoding)) return std::nullopt;
  // The check runs before the Unicode shortcut, so text with non-Tamil, non-ASCII characters is
  // refused even for Unicode Tamil.
  auto oneByte = Utf8ToOneByteUnicode(utf8);
  if (!oneByte) return std::nullopt;
  if (encoding == engine::kUnicodeTamil) return std::string(utf8);
  return Matrices::Get().Convert(*oneByte, engine::kUnicodeTamil, encoding);
}

std::string Caption(std::string_view tavelBytes) {
  // Empty when the conversion answers nothing.
  return TamilToUtf8(tavelBytes, engine::kTavel).value_or(std::string());
}

}  // namespace tavel::ui
