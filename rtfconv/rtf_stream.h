// Byte sources and sinks the converter streams through, and a tokenizer for RTF that
// reads its source in blocks so documents of any size pass through bounded memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::rtf {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes; 0 at the end.
  virtual Result<size_t> Read(char* buffer, size_t capacity) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status Write(std::string_view bytes) = 0;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  Result<size_t> Read(char* buffer, size_t capacity) override;

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

class StringSink final : public ByteSink {
 public:
  Status Write(std::string_view bytes) override {
    text_.append(bytes);
    return Ok();
  }
  const std::string& text() const { return text_; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// A file opened for reading; errors name the path (": Read Failed").
class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  // ": Cannot Open" after the path when the file cannot be opened.
  Status Open(const std::filesystem::path& path);
  Result<size_t> Read(char* buffer, size_t capacity) override;
  uint64_t size() const { return size_; }

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  uint64_t size_ = 0;
};

// A new file written through a buffer; errors name the path (": Write Failed").
class FileSink final : public ByteSink {
 public:
  FileSink() = default;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override;
  // Creates the file; with `exclusive` an existing file is an error.
  Status Create(const std::filesystem::path& path, bool exclusive);
  Status Write(std::string_view bytes) override;
  // Flushes and closes; the file is complete only when this succeeds.
  Status Close();

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
};

// Reads a source block by block (64 KiB), keeping the unread rest for look-ahead.
class BlockReader {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;
  explicit BlockReader(ByteSource& source) : source_(&source) {}

  // Makes at least `count` unread bytes available unless the source ends first; returns
  // how many are available.
  Result<size_t> Ensure(size_t count);
  std::string_view Available() const {
    return std::string_view(buffer_.data() + pos_, end_ - pos_);
  }
  void Consume(size_t count) {
    pos_ += count;
    consumed_ += count;
  }
  uint64_t consumed() const { return consumed_; }

 private:
  ByteSource* source_;
  std::string buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
  uint64_t consumed_ = 0;
};

// Copies a source to a sink through a BlockReader unchanged; the baseline the converter
// is measured against.
Status CopyThroughReader(ByteSource& source, ByteSink& sink);

enum class TokenKind {
  kEnd,
  kGroupOpen,      // {
  kGroupClose,     // }
  kControlWord,    // \word or \word-12, with its delimiting space in `raw`
  kControlSymbol,  // \ and one character other than a letter or an apostrophe
  kHexByte,        // \'hh
  kText,           // characters from space up other than \ { }
  kLineEnd,        // CR or LF, which RTF ignores
  kControlChar,    // any other byte below space
  kBinary,         // bytes that follow \binN, taken as they are
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view raw;   // the bytes as they stand in the source
  std::string_view word;  // control word name
  bool has_param = false;
  int32_t param = 0;
  unsigned char byte = 0;  // kHexByte: its value; kControlSymbol: the symbol
};

// Splits RTF into tokens. A token's views stay valid until the next call of Next.
class RtfLexer {
 public:
  explicit RtfLexer(ByteSource& source) : reader_(source) {}
  Result<Token> Next();
  uint64_t consumed() const { return reader_.consumed(); }

 private:
  Result<int> At(size_t offset);
  Result<int> Peek(std::string_view& window, size_t offset) {
    if (offset < window.size()) return static_cast<unsigned char>(window[offset]);
    auto c = At(offset);
    window = reader_.Available();
    return c;
  }
  BlockReader reader_;
  uint64_t binaryLeft_ = 0;
};

}  // namespace tavel::rtf
