/*
 * Moves bytes from a source through one growing buffer, either unchanged to a sink or split into
 * RTF tokens. StringSource and FileSource feed BlockReader, which refills and compacts its buffer
 * on demand. RtfLexer asks the reader for look-ahead and consumes each token it returns, so a
 * token's views point into that buffer until the next refill. Every failure comes back as a Result
 * or Status carrying the path, never as an exception.
 */
#include "rtfconv/rtf_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "tavel/text.h"

namespace tavel::rtf {

Result<size_t> StringSource::Read(char* buffer, size_t capacity) {
  // pos_ never passes text_.size(), so the subtraction cannot wrap, and reads at the end return 0.
  const size_t n = std::min(capacity, text_.size() - pos_);
  // An empty view may have no data pointer, which memcpy must not be given.
  if (n > 0) std::memcpy(buffer, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

Status FileSource::Open(const std::filesystem::path& path) {
  path_ = path;
  std::error_code ec;
  // A directory is refused before fopen and gets the same message as a failed open.
  if (std::filesystem::is_directory(path, ec)) return Error{path.string() + ": Cannot Open"};
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return Error{path.string() + ": Cannot Open"};
  const auto size = std::filesystem::file_size(path, ec);
  // A size that cannot be read is recorded as 0 rather than failing the open.
  size_ = ec ? 0 : size;
  return Ok();
}

Result<size_t> FileSource::Read(char* buffer, size_t capacity) {
  if (file_ == nullptr) return Error{path_.string() + ": Read Failed"};
  const size_t n = std::fread(buffer, 1, capacity, file_);
  // A short count without an error flag is the end of the file and is returned as it stands; 0
  // then tells BlockReader the source is done.
  if (n < capacity && std::ferror(file_)) return Error{path_.string() + ": Read Failed"};
  return n;
}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

Status FileSink::Create(const std::filesystem::path& path, bool exclusive) {
  path_ = path;
  // "x" makes fopen fail when the file already exists, so an exclusive create never truncates an
  // existing file.
  file_ = std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
  if (file_ == nullptr) return Error{path.string() + ": Cannot Open"};
  return Ok();
}

Status FileSink::Write(std::string_view bytes) {
  // An empty view writes nothing and succeeds, since fwrite returns 0, which equals its size.
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return Error{path_.string() + ": Write Failed"};
  }
  return Ok();
}

Status FileSink::Close() {
  if (file_ == nullptr) return Error{path_.string() + ": Write Failed"};
  // The flush and the close are checked separately, so an error from either is reported and the
  // handle is still released.
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  // Cleared before reporting, so the destructor does not close it again; a second Close returns
  // the write error.
  file_ = nullptr;
  if (!flushed || !closed) return Error{path_.string() + ": Write Failed"};
  return Ok();
}

Result<size_t> BlockReader::Ensure(size_t count) {
  // Refills until count unread bytes exist or the source has ended. Once a Read returns 0, atEnd_
  // stays set and no further reads are made.
  while (end_ - pos_ < count && !atEnd_) {
    // Keep the unread rest at the front, then grow when a token is longer than the buffer.
    if (pos_ > 0) {
      // Example: pos_ 60K and end_ 64K with count 256. The 4K rest moves to the front and end_
      // becomes 4K. Up to 64K more is then read behind it, growing the buffer to 68K if it is
      // smaller.
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    // Reading at least a full block keeps refills rare. Reading at least count lets a token longer
    // than a block fit in one pass.
    const size_t wanted = std::max(count, kBlockSize);
    if (buffer_.size() < end_ + wanted) buffer_.resize(end_ + wanted);
    auto n = source_->Read(buffer_.data() + end_, buffer_.size() - end_);
    if (!n) return n.error();
    if (*n == 0) atEnd_ = true;
    end_ += *n;
  }
  // Fewer than count only when the source has ended; 0 means nothing is left.
  return end_ - pos_;
}

Status CopyThroughReader(ByteSource& source, ByteSink& sink) {
  BlockReader reader(source);
  while (true) {
    // Asking for one byte returns everything buffered, so each pass writes a whole block, and a 0
    // ends the copy.
    auto n = reader.Ensure(1);
    if (!n) return n.error();
    if (*n == 0) return Ok();
    if (auto written = sink.Write(reader.Available()); !written) return written;
    reader.Consume(*n);
  }
}

namespace {

// Only ASCII letters, independent of the C locale.
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<int> RtfLexer::At(size_t offset) {
  auto n = reader_.Ensure(offset + 1);
  if (!n) return n.error();
  // -1 marks the end of the source, which no byte value can equal.
  if (*n <= offset) return -1;
  return static_cast<unsigned char>(reader_.Available()[offset]);
}

Result<Token> RtfLexer::Next() {
  // Enough look-ahead for any ordinary token, so that the scan below rarely refills.
  constexpr size_t kLookahead = 256;
  Token token;
  std::string_view window = reader_.Available();
  // Peek refills on its own when a scan runs past the window. Each refill may move the buffer,
  // which is why Peek replaces the window it is given.
  if (window.size() < kLookahead) {
    auto n = reader_.Ensure(kLookahead);
    if (!n) return n.error();
    window = reader_.Available();
  }
  // A default Token has kind kEnd, so an exhausted source yields an end token.
  if (window.empty()) return token;
  const int c = static_cast<unsigned char>(window[0]);

  size_t length = 1;
  if (binaryLeft_ > 0) {
    // Binary data is cut at the window's end, so one \bin payload may come back as several kBinary
    // tokens.
    length = static_cast<size_t>(std::min<uint64_t>(binaryLeft_, window.size()));
    binaryLeft_ -= length;
    token.kind = TokenKind::kBinary;
  } else if (c == '{') {
    token.kind = TokenKind::kGroupOpen;
  } else if (c == '}') {
    token.kind = TokenKind::kGroupClose;
  } else if (c == '\\') {
    auto second = Peek(window, 1);
    if (!second) return second.error();
    const int s = *second;
    if (IsLetter(s)) {
      size_t i = 1;
      while (true) {
        auto ch = Peek(window, i);
        if (!ch) return ch.error();
        if (!IsLetter(*ch)) break;
        ++i;
      }
      const size_t word_end = i;
      auto ch = Peek(window, i);
      if (!ch) return ch.error();
      bool negative = false;
      if (*ch == '-') {
        auto after = Peek(window, i + 1);
        if (!after) return after.error();
        if (IsDigit(*after)) {
          negative = true;
          ++i;
        }
      }
      int64_t value = 0;
      bool has_param = false;
      while (true) {
        auto d = Peek(window, i);
        if (!d) return d.error();
        if (!IsDigit(*d)) break;
        has_param = true;
        // The running value is capped at 2^32 so it cannot overflow, then clamped to the int32
        // range. Example: "\fs24 " gives word "fs" and param 24, and its length of 6 includes the
        // space.
        value = std::min<int64_t>(value * 10 + (*d - '0'), int64_t{1} << 32);
        ++i;
      }
      auto delimiter = Peek(window, i);
      if (!delimiter) return delimiter.error();
      // Only a single space is part of the control word; any other delimiter is left for the next
      // token.
      if (*delimiter == ' ') ++i;
      if (negative) value = -value;
      value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
      length = i;
      token.kind = TokenKind::kControlWord;
      token.has_param = has_param;
      token.param = static_cast<int32_t>(value);
      token.word = window.substr(1, word_end - 1);
      // The delimiting space is already consumed, so the next N bytes are taken raw as binary.
      if (token.word == "bin" && has_param && value > 0) binaryLeft_ = static_cast<uint64_t>(value);
    } else if (s == '\'') {
      auto h1 = Peek(window, 2);
      if (!h1) return h1.error();
      auto h2 = Peek(window, 3);
      if (!h2) return h2.error();
      const int high = HexDigitValue(static_cast<char>(*h1));
      const int low = HexDigitValue(static_cast<char>(*h2));
      if (high >= 0 && low >= 0) {
        token.kind = TokenKind::kHexByte;
        token.byte = static_cast<unsigned char>(high * 16 + low);
        length = 4;
      } else {
        token.kind = TokenKind::kControlSymbol;
        token.byte = '\'';
        length = 2;
      }
    } else if (s < 0) {
      // A backslash at the very end of the document.
      token.kind = TokenKind::kControlSymbol;
      length = 1;
    } else {
      token.kind = TokenKind::kControlSymbol;
      token.byte = static_cast<unsigned char>(s);
      length = 2;
    }
  } else if (c == '\r' || c == '\n') {
    token.kind = TokenKind::kLineEnd;
  } else if (c < 0x20) {
    token.kind = TokenKind::kControlChar;
  } else {
    token.kind = TokenKind::kText;
    // Text stops at the window's end too, so a long run may come back as several kText tokens.
    while (length < window.size()) {
      const auto b = static_cast<unsigned char>(window[length]);
      if (b < 0x20 || b == '\\' || b == '{' || b == '}') break;
      ++length;
    }
  }
  token.raw = window.substr(0, length);
  reader_.Consume(length);
  return token;
}

}  // namespace tavel::rtf
