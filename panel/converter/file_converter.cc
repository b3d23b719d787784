#include "panel/converter/file_converter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "tavel/cp1252.h"
#include "tavel/files.h"
#include "tavel/utf.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace tavel {
namespace {

namespace fs = std::filesystem;

std::string UpperCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return out;
}

// How much text goes to the line converter at once when it can take many lines together.
constexpr size_t kLinesAtOnce = 64 << 10;

// Reads a file in large blocks and hands out its lines (each with its line feed). A line
// longer than kMaxLine comes in pieces, cut after a blank where there is one, so that a
// file without line ends does not have to fit in memory.
class LineReader {
 public:
  static constexpr size_t kBlock = 1 << 20;
  static constexpr size_t kMaxLine = 1 << 20;

  explicit LineReader(std::FILE* f) : f_(f) {}

  bool Next(std::string_view& line) {
    for (;;) {
      const char* start = buf_.data() + pos_;
      if (const void* nl = std::memchr(start, '\n', len_ - pos_)) {
        return Take(static_cast<size_t>(static_cast<const char*>(nl) - start) + 1, line);
      }
      if (len_ - pos_ >= kMaxLine) {
        std::string_view piece(start, kMaxLine);
        const size_t blank = piece.find_last_of(" \t");
        return Take(blank != std::string_view::npos ? blank + 1 : kMaxLine, line);
      }
      if (eof_) return pos_ < len_ && Take(len_ - pos_, line);
      Refill();
    }
  }
  // Whole lines at once, about `most` bytes of them: everything up to the last line feed
  // within that many bytes, or else the next line or piece as Next gives it.
  bool NextLines(std::string_view& lines, size_t most) {
    if (len_ - pos_ < most && !eof_) Refill();
    const char* start = buf_.data() + pos_;
    if (const void* nl = memrchr(start, '\n', std::min(len_ - pos_, most))) {
      return Take(static_cast<size_t>(static_cast<const char*>(nl) - start) + 1, lines);
    }
    return Next(lines);
  }
  bool failed() const { return failed_; }
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  bool Take(size_t n, std::string_view& line) {
    line = std::string_view(buf_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  void Refill() {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    if (buf_.size() < len_ + kBlock) buf_.resize(len_ + kBlock);
    const size_t got = std::fread(buf_.data() + len_, 1, buf_.size() - len_, f_);
    len_ += got;
    bytesRead_ += got;
    if (got == 0) {
      eof_ = true;
      failed_ = std::ferror(f_) != 0;
    }
  }

  std::FILE* f_;
  std::string buf_;
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false, failed_ = false;
  uint64_t bytesRead_ = 0;
};

// The one-byte form of a UTF-8 line: ASCII as itself, Unicode Tamil as the low byte of its
// code point. Characters that have no place in it become '?'. False for invalid UTF-8.
bool Utf8ToLowBytes(std::string_view line, std::string& out) {
  out.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    const auto c = static_cast<unsigned char>(line[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    auto cp = DecodeUtf8(line, pos);
    if (!cp) return false;
    if (*cp >= 0x0B80 && *cp <= 0x0BFF) {
      out.push_back(static_cast<char>(*cp & 0xFF));
    } else if (*cp != 0xFEFF) {
      out.push_back('?');
    }
  }
  return true;
}

// One-byte Unicode Tamil as UTF-8 with LF line ends.
void AppendLowBytesAsUtf8(std::string_view line, std::string& out) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      AppendUtf8(out, 0x0B00 + c);
    }
  }
}

bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#if defined(__unix__)
  if (fsync(fileno(f)) != 0 && errno != EINVAL && errno != EROFS) return false;
#endif
  return true;
}

// A new file beside `target` that nobody else uses.
std::FILE* CreateTemporaryBeside(const fs::path& target, fs::path& made) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = target;
    made += ".tmp" + std::to_string(rd() % 1000000);
    if (std::FILE* f = std::fopen(made.c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

// Where the output goes: a stream of the caller's, or a file that replaces the target (or,
// in place, the source) only once it is complete.
struct TextFileConverter::Sink {
  std::FILE* stream = nullptr;
  bool ownsStream = false;
  std::string name;      // in messages
  fs::path finalPath;    // what the finished file becomes; empty for a caller's stream
  fs::path writtenPath;  // the file written
  bool inPlace = false;

  ~Sink() {
    if (ownsStream && stream) std::fclose(stream);
  }

  bool Open() {
    if (finalPath.empty()) return true;
    if (inPlace) {
      writtenPath = finalPath;
      writtenPath += std::string(kInPlaceSuffix);
      stream = std::fopen(writtenPath.c_str(), "wb");
      name = writtenPath.string();
    } else {
      stream = CreateTemporaryBeside(finalPath, writtenPath);
      name = finalPath.string();
    }
    ownsStream = stream != nullptr;
    return stream != nullptr;
  }

  // Closes the file and moves it into place; on failure the text to show.
  std::optional<std::string> Finish() {
    if (!ownsStream) {
      if (std::fflush(stream) != 0) return WriteError(errno);
      return std::nullopt;
    }
    const bool flushed = FlushToDisk(stream);
    const int err = errno;
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (!flushed || !closed) return WriteError(flushed ? errno : err);
    std::error_code ec;
    // The replaced file keeps its permissions.
    const auto status = fs::status(finalPath, ec);
    if (!ec && fs::exists(status)) fs::permissions(writtenPath, status.permissions(), ec);
    fs::rename(writtenPath, finalPath, ec);
    if (ec) return "Cannot replace " + finalPath.string() + " : " + ec.message();
    return std::nullopt;
  }

  // After a failure: an in-place conversion keeps its partial "_dst" beside the untouched
  // source; a temporary file for a separate target goes, leaving that target as it was.
  void Abandon() {
    if (ownsStream && stream) std::fclose(stream);
    stream = nullptr;
    if (!inPlace && !writtenPath.empty()) {
      std::error_code ec;
      fs::remove(writtenPath, ec);
    }
  }

  std::string WriteError(int err) const {
    return "Error writing target file : " + name + " (" + SystemErrorText(err) + ")";
  }
};

TextFileConverter::TextFileConverter(fs::path home) : home_(std::move(home)) {}

std::optional<std::string_view> TextFileConverter::SelectMatrixForEncoding(std::string_view side,
                                                                           uint16_t identifier) {
  const EncodingInfo* info = FindEncoding(identifier);
  if (!info || info->matrixFile.empty()) return kUnknownEncodingMessage;
  (side == "src" ? sourceMatrix : targetMatrix) = std::string(info->matrixFile);
  return std::nullopt;
}

fs::path TextFileConverter::ResolveMatrix(std::string_view name) const {
  fs::path path{std::string(name)};
  std::error_code ec;
  if (path.has_parent_path() || fs::exists(path, ec) || home_.empty()) return path;
  fs::path in_home = home_ / path;
  return fs::exists(in_home, ec) ? in_home : path;
}

ConversionResult TextFileConverter::ConvertFile(const fs::path& source, const fs::path& target,
                                                const ConversionOptions& options) {
  Sink sink;
  sink.inPlace = target.empty();
  sink.finalPath = sink.inPlace ? source : target;
  return Run(source, sink, options);
}

ConversionResult TextFileConverter::ConvertToStream(const fs::path& source, std::FILE* out,
                                                    std::string_view outName,
                                                    const ConversionOptions& options) {
  Sink sink;
  sink.stream = out;
  sink.name = std::string(outName);
  return Run(source, sink, options);
}

ConversionResult TextFileConverter::Run(const fs::path& source, Sink& sink,
                                        const ConversionOptions& options) {
  ConversionResult r;
  auto finish = [&]() -> ConversionResult {
    lastResult = r.lastResult;
    targetIsUnicode = r.targetIsUnicode;
    sourceWasUnicode = r.sourceWasUnicode;
    commaFix = r.commaFix;
    return r;
  };

  MTX src, dst;
  if (!src.Read(ResolveMatrix(sourceMatrix)))
    r.messages.push_back("Cannot Open Source MTX : " + sourceMatrix);
  if (!dst.Read(ResolveMatrix(targetMatrix)))
    r.messages.push_back("Cannot Open Target MTX : " + targetMatrix);
  if (!r.messages.empty()) return finish();

  const std::string sourceName = UpperCase(sourceMatrix), targetName = UpperCase(targetMatrix);
  r.commaFix = sourceName.find("BAMINI_TAMIL") != std::string::npos;
  const bool sourceUnicode = sourceName.find("UNICODE") != std::string::npos;
  r.targetIsUnicode = targetName.find("UNICODE") != std::string::npos;

  auto head = ReadDetectionHead(source);
  if (!head) {
    r.messages.push_back("Error opening source file : " + source.string());
    return finish();
  }

  enum class Input { kBytes, kUtf8, kCp1252Utf8 } input = Input::kBytes;
  TemporaryFile lowBytes;
  fs::path readPath = source;
  if (sourceUnicode) {
    r.sourceWasUnicode = true;
    if (head->starts_with("\xFF\xFE") || head->starts_with("\xFE\xFF")) {
      auto made = UnicodeToLowBytes(source);
      if (!made) {
        r.messages.push_back(made.error().message);
        return finish();
      }
      lowBytes = std::move(*made);
      readPath = lowBytes.path();
      r.sourceForm = TextForm::kUtf16;
    } else if (options.acceptUtf8Source && LooksLikeUtf8(*head)) {
      input = Input::kUtf8;
      r.sourceForm = TextForm::kUtf8;
    } else {
      // Nothing is written: without its byte-order mark the text cannot be read safely.
      r.messages.push_back(NotUnicodeMessage(source));
      return finish();
    }
  } else if (options.recogniseCp1252Utf8 && InspectText(*head).form == TextForm::kCp1252Utf8) {
    input = Input::kCp1252Utf8;
    r.sourceForm = TextForm::kCp1252Utf8;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(readPath.c_str(), "rb"),
                                                     &std::fclose);
  if (!in) {
    r.messages.push_back("Error opening source file : " + readPath.string());
    return finish();
  }
  if (!sink.Open()) {
    r.messages.push_back("Error opening target file : " + sink.name);
    return finish();
  }
  auto fail = [&](std::string message) {
    sink.Abandon();
    r.messages.push_back(std::move(message));
    return finish();
  };

  std::error_code ec;
  const uint64_t total = fs::file_size(readPath, ec);
  const bool utf16Target = r.targetIsUnicode && !options.utf8Target;
  std::string out;
  out.reserve(LineReader::kBlock + (1 << 16));
  if (utf16Target) out.append("\xFF\xFE");

  LineConverter conv(src, dst);
  LineReader reader(in.get());
  std::string decoded, converted;
  std::string_view line;
  uint64_t lineNumber = 0, reported = 0;
  // Text that needs no decoding goes a block of whole lines at a time; the converter gives
  // what it gives line by line.
  auto next = [&](std::string_view& text) {
    return input == Input::kBytes ? reader.NextLines(text, kLinesAtOnce) : reader.Next(text);
  };
  while (next(line)) {
    ++lineNumber;
    if (input == Input::kUtf8) {
      if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      if (!Utf8ToLowBytes(line, decoded)) {
        return fail(source.string() + " : not UTF-8 text (line " + std::to_string(lineNumber) +
                    ")");
      }
      line = decoded;
    } else if (input == Input::kCp1252Utf8) {
      auto bytes = Cp1252Utf8ToBytes(line);
      if (!bytes) {
        return fail(source.string() + " : not Windows-1252 text in UTF-8 (line " +
                    std::to_string(lineNumber) + ")");
      }
      decoded = std::move(*bytes);
      line = decoded;
    }
    if (utf16Target) {
      conv.AppendLinesAsUnicode(line, options.keepTags, r.commaFix, out);
    } else if (r.targetIsUnicode) {
      converted.clear();
      conv.AppendLines(line, options.keepTags, r.commaFix, converted);
      AppendLowBytesAsUtf8(converted, out);
    } else {
      conv.AppendLines(line, options.keepTags, r.commaFix, out);
    }
    if (out.size() >= LineReader::kBlock) {
      if (std::fwrite(out.data(), 1, out.size(), sink.stream) != out.size())
        return fail(sink.WriteError(errno));
      out.clear();
      if (options.progress && reader.bytesRead() != reported) {
        reported = reader.bytesRead();
        options.progress(reported, total);
      }
    }
  }
  if (reader.failed()) return fail("Error reading source file : " + readPath.string());
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), sink.stream) != out.size()) {
    return fail(sink.WriteError(errno));
  }
  if (auto error = sink.Finish()) return fail(*error);
  if (options.progress) options.progress(total, total);
  r.status = std::string(kConversionDoneStatus);
  r.lastResult = true;
  return finish();
}

DetectedEncodingReport ShowDetectedEncoding(const EncodingList& list, uint16_t identifier,
                                            std::string_view side) {
  DetectedEncodingReport report;
  if (!side.starts_with("src") && !side.starts_with("dst")) {
    report.message = std::string(kNoSideMessage);
    return report;
  }
  report.applies = true;
  report.sourceSide = side.starts_with("src");
  const EncodingInfo* info = FindEncoding(identifier);
  std::string_view name = "NA";
  if (info && info->position) {
    report.position = list.Position(*info->position);
    name = info->statusName;
  } else {
    report.message = std::string(kUndetectedEncodingMessage);
  }
  report.status =
      std::string(report.sourceSide ? "Source Encoding detected as " : "Target Encoding set as ") +
      std::string(name) + " !";
  return report;
}

std::optional<std::string_view> CheckConvertRequest(const std::optional<std::string>& sourceItem,
                                                    const std::optional<std::string>& targetItem,
                                                    std::string_view sourceFile,
                                                    std::string_view targetFile) {
  if (sourceItem && targetItem && *sourceItem == *targetItem) return kSameEncodingMessage;
  if (sourceFile.empty() || targetFile.empty()) return kMissingFileMessage;
  if (!sourceItem || !targetItem) return kNoEncodingChosenMessage;
  return std::nullopt;
}

}  // namespace tavel
