/*
 * Converts a text file from one matrix encoding to another, into a target file or a caller's
 * stream. Run resolves and caches the two matrices and their line converter, rebuilding the cache
 * when the paths, modification times or Unicode flags change. It then inspects the start of the
 * source to choose how its characters are stored. LineReader hands the source out in lines:
 * UnicodeLines takes UTF-8 and decoded UTF-16 one line at a time, ByteLines takes 8-bit text many
 * lines at once, and both write through a TextWriter into a buffer that is flushed to the Sink in
 * blocks. Unconverted characters are counted, and the place of the first one is kept for the
 * message.
 */
#include "panel/converter/file_converter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "tavel/cp1252.h"
#include "tavel/files.h"
#include "tavel/utf.h"
#include "tavel/one_byte_tamil.h"
#include "tavel/text.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace tavel {
namespace {

namespace fs = std::filesystem;

// How much text goes to the line converter at once when it can take many lines together.
constexpr size_t kLinesAtOnce = 64 << 10;

// Reads a file in large blocks and hands out its lines (each with its line feed). A line
// longer than kMaxLine comes in pieces, cut after a blank where there is one, so that a
// file without line ends does not have to fit in memory.
class LineReader {
 public:
  // The size of each read after the first; the first is sized from the file size given to the
  // constructor.
  static constexpr size_t kBlock = 1 << 20;
  static constexpr size_t kMaxLine = 1 << 20;

  // `buffer` is kept by the caller for the next file; `sizeHint` (the file's size) keeps the
  // first read from asking for much more room than the file needs.
  LineReader(std::FILE* f, std::string& buffer, uint64_t sizeHint)
      : f_(f), buf_(buffer), block_(static_cast<size_t>(std::clamp<uint64_t>(sizeHint + 1, 4096, kBlock))) {}

  // The view points into the shared buffer and holds only until the next call, because Refill
  // moves unread bytes to the front. With no line feed in the buffered bytes it cuts a piece,
  // returns the tail at end of file, or reads more and searches again.
  bool Next(std::string_view& line) {
    for (;;) {
      const char* start = buf_.data() + pos_;
      if (const void* nl = std::memchr(start, '\n', len_ - pos_)) {
        return Take(static_cast<size_t>(static_cast<const char*>(nl) - start) + 1, line);
      }
      // Example: 1 MiB without a line feed whose last blank is at offset 700000 gives a piece of
      // 700001 bytes ending in that blank; with no blank at all the piece is exactly kMaxLine
      // bytes.
      if (len_ - pos_ >= kMaxLine) {
        std::string_view piece(start, kMaxLine);
        const size_t blank = piece.find_last_of(" \t");
        return Take(blank != std::string_view::npos ? blank + 1 : kMaxLine, line);
      }
      // An empty tail at end of file gives false, which ends the caller's loop.
      if (eof_) return pos_ < len_ && Take(len_ - pos_, line);
      Refill();
    }
  }
  // Whole lines at once, about `most` bytes of them: everything up to the last line feed
  // within that many bytes, or else the next line or piece as Next gives it.
  bool NextLines(std::string_view& lines, size_t most) {
    // More is read only while fewer than `most` bytes are buffered; Refill keeps the unread bytes,
    // so a line split across two reads comes out joined.
    if (len_ - pos_ < most && !eof_) Refill();
    const char* start = buf_.data() + pos_;
    // Example: with `most` 65536 and 100-byte lines, the last line feed within the window is at
    // byte 65499, so 655 whole lines come out together.
    if (const void* nl = memrchr(start, '\n', std::min(len_ - pos_, most))) {
      return Take(static_cast<size_t>(static_cast<const char*>(nl) - start) + 1, lines);
    }
    // A single line longer than `most` has no line feed in the window and comes out as Next gives
    // it, whole or in pieces.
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
  // The buffer grows to hold the unread bytes plus one block; fread fills all the room there is,
  // which can be more than a block when the caller's buffer is already larger from an earlier
  // file. A read of zero bytes marks end of file, and ferror then tells a failure from a normal
  // end.
  void Refill() {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    if (buf_.size() < len_ + block_) buf_.resize(len_ + block_);
    block_ = kBlock;
    const size_t got = std::fread(buf_.data() + len_, 1, buf_.size() - len_, f_);
    len_ += got;
    bytesRead_ += got;
    if (got == 0) {
      eof_ = true;
      failed_ = std::ferror(f_) != 0;
    }
  }

  std::FILE* f_;
  std::string& buf_;
  size_t block_;
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false, failed_ = false;
  uint64_t bytesRead_ = 0;
};

}  // namespace

// Where the output goes: a stream of the caller's, or the target file (in place, the
// source), written through OutputFile so that it is replaced only once complete.
struct TextFileConverter::Sink {
  // Only one of stream and target is in use: ConvertFile sets target, ConvertToStream sets stream
  // and name.
  std::FILE* stream = nullptr;  // a caller's stream
  fs::path target;              // or the file to write; empty for a stream
  std::optional<OutputFile> file;
  std::string name;  // in messages

  // The text to show when the target cannot be written.
  std::optional<std::string> Open() {
    // A stream needs no opening, so nothing is reported for it.
    if (target.empty()) return std::nullopt;
    Result<OutputFile> opened = OutputFile::Open(target);
    if (!opened) return "Error opening target file : " + opened.error().message;
    file.emplace(std::move(*opened));
    return std::nullopt;
  }
  std::optional<std::string> Write(std::string_view bytes) {
    if (file) {
      Status written = file->Write(bytes);
      if (!written) return "Error writing target file : " + written.error().message;
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
      return "Error writing target file : " + name + ": " + SystemErrorText(errno);
    }
    return std::nullopt;
  }
  // Makes the output the target's content.
  std::optional<std::string> Finish() {
    // The file is reset after Commit so a later Abandon finds nothing to discard.
    if (file) {
      Status done = file->Commit();
      file.reset();
      if (!done) return "Error writing target file : " + done.error().message;
    } else if (std::fflush(stream) != 0) {
      return "Error writing target file : " + name + ": " + SystemErrorText(errno);
    }
    return std::nullopt;
  }
  // After a failure: the target stays as it was.
  void Abandon() {
    // Discards whatever was written so far and forgets the file; a stream is left as it is.
    if (file) file->Abandon();
    file.reset();
  }
};

TextFileConverter::TextFileConverter(fs::path home) : home_(std::move(home)) {}

// The side "src" sets the source matrix and any other text sets the target; an identifier that is
// unknown or has no matrix file changes neither and gives the unknown-encoding message.
std::optional<std::string_view> TextFileConverter::SelectMatrixForEncoding(std::string_view side,
                                                                           ConverterId id) {
  const ConverterEncoding* info = FindConverterEncoding(id);
  if (!info || info->matrixFile.empty()) return kUnknownEncodingMessage;
  (side == "src" ? sourceMatrix : targetMatrix) = std::string(info->matrixFile);
  return std::nullopt;
}

// A name with a folder part, or one that exists relative to the working folder, is used as given;
// otherwise the home folder's file when it exists there. Example: "tab.mtx" absent here but
// present in home gives home/tab.mtx. An unfound name comes back unchanged, so reading it later
// reports the failure.
fs::path TextFileConverter::ResolveMatrix(std::string_view name) const {
  fs::path path{std::string(name)};
  std::error_code ec;
  if (path.has_parent_path() || fs::exists(path, ec) || home_.empty()) return path;
  fs::path in_home = home_ / path;
  return fs::exists(in_home, ec) ? in_home : path;
}

// With no target the source itself is rewritten, replaced only when OutputFile commits the
// finished output.
ConversionResult TextFileConverter::ConvertFile(const fs::path& source, const fs::path& target,
                                                const ConversionOptions& options) {
  Sink sink;
  sink.target = target.empty() ? source : target;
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

namespace {

std::string WithReason(std::string message, int error) {
  return message + ": " + SystemErrorText(error);
}

// Walks a Unicode source a line at a time: Tamil and ASCII go to the line conversion in
// their one-byte form, other characters and tags straight to the writer.
class UnicodeLines {
 public:
  UnicodeLines(LineConverter* conv, TextWriter& writer, bool keepTags, Unconverted& unconverted)
      : conv_(conv), writer_(writer), keepTags_(keepTags), unconverted_(unconverted) {}

  // False when the line is not valid UTF-8.
  bool Line(std::string_view line, uint64_t number, std::string& out) {
    // Line number and column restart with each line, but inTag_ is kept, so a tag may run over
    // several lines.
    line_ = number;
    column_ = 1;
    run_.clear();
    size_t pos = 0;
    while (pos < line.size()) {
      const auto b = static_cast<unsigned char>(line[pos]);
      // Inside a tag, ASCII bytes go to the writer one at a time as tag characters; other bytes
      // fall through to decoding and reach Foreign with the tag flag set.
      if (inTag_) {
        if (b < 0x80) {
          Flush(out);
          Foreign(b, true, out);
          if (b == '>') inTag_ = false;
          ++pos;
          continue;
        }
      } else if (b < 0x80) {
        // pos is not advanced, so the '<' itself is handled on the next pass by the tag branch and
        // written as part of the tag.
        if (keepTags_ && b == '<' && OpensTag(line.substr(pos))) {
          Flush(out);
          inTag_ = true;
          continue;
        }
        // runColumn_ holds the column where the pending run began, for placing an unconverted
        // character inside it.
        if (run_.empty()) runColumn_ = column_;
        run_.push_back(static_cast<char>(b));
        ++column_;
        ++pos;
        continue;
      }
      const std::optional<char32_t> c = DecodeUtf8(line, pos);
      if (!c) return false;
      if (*c == 0xFEFF && number == 1 && column_ == 1) continue;
      // Only outside tags, and only when there is a converter, does a character whose one-byte
      // Tamil form is 0x80 or above join the run. Anything else, with no one-byte form or inside a
      // tag, is written directly after flushing the run.
      if (const auto byte = OneByteTamilFromUnicode(*c); !inTag_ && conv_ && byte && *byte >= 0x80) {
        if (run_.empty()) runColumn_ = column_;
        run_.push_back(static_cast<char>(*byte));
        ++column_;
        continue;
      }
      // Flushing first keeps the output in source order.
      Flush(out);
      Foreign(*c, inTag_, out);
    }
    Flush(out);
    return true;
  }

 private:
  void Foreign(char32_t c, bool inTag, std::string& out) {
    // A character the writer cannot write counts as one unconverted character at the current
    // column.
    if (!writer_.Character(c, inTag, out)) Note(1, column_);
    ++column_;
  }
  void Flush(std::string& out) {
    if (run_.empty()) return;
    if (conv_) {
      converted_.clear();
      conv_->AppendLine(run_, false, false, converted_);
      if (const uint64_t n = writer_.Converted(converted_, out)) {
        // Converted gives the number of unconverted characters in the converted run; only for the
        // first report is the offset that FirstUnconverted finds in the run added to the run's
        // column. Example: a run starting at column 5 with offset 2 gives column 7.
        Note(n, runColumn_ + (unconverted_.count == 0 ? conv_->FirstUnconverted(run_).value_or(0) : 0));
      }
    } else {
      for (const char c : run_) writer_.Character(static_cast<unsigned char>(c), false, out);
    }
    run_.clear();
  }
  // Only the first unconverted place is recorded; later ones only add to the count.
  void Note(uint64_t n, uint64_t column) {
    if (unconverted_.count == 0) {
      unconverted_.line = line_;
      unconverted_.column = column;
    }
    unconverted_.count += n;
  }

  LineConverter* conv_;  // null: Unicode to Unicode, characters pass as they are
  TextWriter& writer_;
  bool keepTags_;
  Unconverted& unconverted_;
  bool inTag_ = false;
  uint64_t line_ = 0, column_ = 1, runColumn_ = 1;
  std::string run_, converted_;
};

// The same for 8-bit text, many lines at a time.
class ByteLines {
 public:
  ByteLines(LineConverter& conv, TextWriter& writer, bool keepTags, bool commaFix, Unconverted& unconverted)
      : conv_(conv), writer_(writer), keepTags_(keepTags), commaFix_(commaFix), unconverted_(unconverted) {}

  // `text` holds whole lines, the first being line `firstLine`.
  void Lines(std::string_view text, uint64_t firstLine, std::string& out) {
    firstLine_ = firstLine;
    block_ = text;
    // Without tag keeping, the whole block is one conversion.
    if (!keepTags_) return Text(text, out);
    size_t i = 0;
    while (i < text.size()) {
      // Tag bytes up to and including '>' are written unchanged; without a '>' the tag carries on
      // into the next block because inTag_ stays true.
      if (inTag_) {
        const size_t close = text.find('>', i);
        const size_t end = close == std::string_view::npos ? text.size() : close + 1;
        writer_.TagBytes(text.substr(i, end - i), out);
        inTag_ = close == std::string_view::npos;
        i = end;
        continue;
      }
      size_t open = text.find('<', i);
      while (open != std::string_view::npos && !OpensTag(text.substr(open))) open = text.find('<', open + 1);
      const size_t end = open == std::string_view::npos ? text.size() : open;
      Text(text.substr(i, end - i), out);
      // When a tag opens, the next pass starts at its '<' in the tag branch.
      inTag_ = open != std::string_view::npos;
      i = end;
    }
  }

 private:
  void Text(std::string_view text, std::string& out) {
    if (text.empty()) return;
    converted_.clear();
    conv_.AppendLines(text, false, commaFix_, converted_);
    const uint64_t n = writer_.Converted(converted_, out);
    if (n == 0) return;
    // The place is searched for only once, for the first text that had unconverted characters.
    if (unconverted_.count == 0) Locate(text);
    unconverted_.count += n;
  }
  // Finds the first unconverted place of `text` (a part of the block) line by line.
  void Locate(std::string_view text) {
    // Line and column of `text` come from its offset in the block. Example: block "ab\ncd<x>ef"
    // with text "ef" at offset 8 has one line feed before it, giving line firstLine_ + 1 and
    // column 1 + 8 - 2 - 1 = 6.
    const size_t offset = static_cast<size_t>(text.data() - block_.data());
    const std::string_view before = block_.substr(0, offset);
    uint64_t line = firstLine_ + static_cast<uint64_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    uint64_t column = 1 + (lineStart == std::string_view::npos ? offset : offset - lineStart - 1);
    while (!text.empty()) {
      const size_t lf = text.find('\n');
      const std::string_view piece = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
      if (const auto at = conv_.FirstUnconverted(piece)) {
        unconverted_.line = line;
        unconverted_.column = column + *at;
        return;
      }
      text.remove_prefix(piece.size());
      ++line;
      // Only the first line keeps the starting column; each later line starts at column 1.
      column = 1;
    }
  }

  LineConverter& conv_;
  TextWriter& writer_;
  bool keepTags_, commaFix_;
  Unconverted& unconverted_;
  bool inTag_ = false;
  uint64_t firstLine_ = 1;
  std::string_view block_;
  std::string converted_;
};

bool IsUtf16(TextForm form) { return form == TextForm::kUtf16 || form == TextForm::kUtf16Be; }

}  // namespace

std::string UnconvertedMessage(const Unconverted& u) {
  return std::to_string(u.count) + (u.count == 1 ? " character" : " characters") +
         " could not be converted (the first at line " + std::to_string(u.line) + ", column " +
         std::to_string(u.column) + ")";
}

ConversionResult TextFileConverter::Run(const fs::path& source, Sink& sink,
                                        const ConversionOptions& options) {
  ConversionResult r;
  // Every return goes through finish, so the members show the latest attempt even when it failed.
  auto finish = [&]() -> ConversionResult {
    lastResult = r.lastResult;
    targetIsUnicode = r.targetIsUnicode;
    sourceWasUnicode = r.sourceWasUnicode;
    commaFix = r.commaFix;
    return r;
  };

  // The same names as last time are looked up again only when their files change.
  const bool sameNames = prepared_ && prepared_->sourceName == sourceMatrix && prepared_->targetName == targetMatrix;
  const fs::path sourcePath = sameNames ? prepared_->source : ResolveMatrix(sourceMatrix);
  const fs::path targetPath = sameNames ? prepared_->target : ResolveMatrix(targetMatrix);
  const std::string sourceName = UpperCase(sourceMatrix), targetName = UpperCase(targetMatrix);
  // A side counts as Unicode when its matrix name contains "UNICODE" in any case.
  const bool sourceUnicode = sourceName.find("UNICODE") != std::string::npos;
  const bool targetUnicode = targetName.find("UNICODE") != std::string::npos;
  // One matrix on both sides is refused, unless both are Unicode, where only the storage form may
  // differ; that case is checked below once the source form is known.
  if (sourcePath == targetPath && !(sourceUnicode && targetUnicode)) {
    r.sameEncoding = true;
    r.messages.push_back(std::string(kSameEncodingMessage));
    return finish();
  }
  // A matrix changed on disk since the last conversion is read again.
  std::error_code timeError;
  // Both lookups share timeError and it is not checked; a failed lookup gives
  // file_time_type::min(), which still goes into the comparison.
  const auto sourceTime = fs::last_write_time(sourcePath, timeError);
  const auto targetTime = fs::last_write_time(targetPath, timeError);
  if (!prepared_ || prepared_->source != sourcePath || prepared_->target != targetPath ||
      prepared_->sourceTime != sourceTime || prepared_->targetTime != targetTime ||
      prepared_->sourceUnicode != sourceUnicode || prepared_->targetUnicode != targetUnicode) {
    // The cache is dropped before reading, so a failed read leaves none and the next run tries
    // again.
    prepared_.reset();
    Prepared p;
    p.source = sourcePath;
    p.target = targetPath;
    p.sourceName = sourceMatrix;
    p.targetName = targetMatrix;
    p.sourceTime = sourceTime;
    p.targetTime = targetTime;
    p.sourceUnicode = sourceUnicode;
    p.targetUnicode = targetUnicode;
    if (auto read = p.sourceMtx.Read(sourcePath); !read)
      r.messages.push_back("Cannot Open Source MTX : " + read.error().message);
    if (auto read = p.targetMtx.Read(targetPath); !read)
      r.messages.push_back("Cannot Open Target MTX : " + read.error().message);
    // Both matrices are read before stopping, so both failures can be reported together.
    if (!r.messages.empty()) return finish();
    p.converter.emplace(p.sourceMtx, p.targetMtx,
                        MakePassThrough(p.sourceMtx, sourceUnicode, p.targetMtx, targetUnicode));
    // Letter bytes are taken only for an 8-bit target.
    if (!targetUnicode) p.targetLetters = LetterBytes(p.targetMtx);
    prepared_ = std::move(p);
  }
  Prepared& prep = *prepared_;

  // The comma fix applies only when the source matrix name contains "BAMINI_TAMIL" in any case.
  r.commaFix = sourceName.find("BAMINI_TAMIL") != std::string::npos;
  r.sourceWasUnicode = sourceUnicode;
  r.targetIsUnicode = targetUnicode;

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(source.c_str(), "rb"), &std::fclose);
  if (!in) {
    r.messages.push_back(WithReason("Error opening source file : " + source.string(), errno));
    return finish();
  }
  // The detection head buffer is kept between runs; after reading it the file is rewound so
  // conversion starts from byte 0.
  std::string& head = headBuffer_;
  if (Status read = ReadDetectionHead(in.get(), source, head); !read) {
    r.messages.push_back(read.error().message);
    return finish();
  }
  std::rewind(in.get());
  // How the source stores its characters; an 8-bit source may be Windows-1252 text in UTF-8.
  const Inspection seen = InspectText(head);
  if (sourceUnicode) {
    // UTF-16 when inspection saw it, else UTF-8 when the head is valid UTF-8 (plain ASCII is too),
    // else the source is refused as not Unicode.
    r.sourceForm = IsUtf16(seen.form) ? seen.form : LooksLikeUtf8(head) ? TextForm::kUtf8 : TextForm::kBytes;
    if (r.sourceForm == TextForm::kBytes) {
      r.messages.push_back(NotUnicodeMessage(source));
      return finish();
    }
  } else if (options.recogniseCp1252Utf8 && seen.form == TextForm::kCp1252Utf8) {
    r.sourceForm = TextForm::kCp1252Utf8;
  }
  const OutputForm form = !targetUnicode ? OutputForm::kBytes : options.utf16Target ? OutputForm::kUtf16 : OutputForm::kUtf8;
  const bool formOnly = sourceUnicode && targetUnicode;
  // Unicode to Unicode in the same storage is refused: UTF-8 to UTF-8, or kUtf16 to UTF-16. A
  // big-endian UTF-16 source is still converted.
  if (formOnly && (r.sourceForm == TextForm::kUtf8) == (form == OutputForm::kUtf8) &&
      r.sourceForm != TextForm::kUtf16Be) {
    r.sameEncoding = true;
    r.messages.push_back(std::string(kSameEncodingMessage));
    return finish();
  }

  std::string utf16Text;
  if (IsUtf16(r.sourceForm)) {
    // Read whole and decoded to UTF-8, which the line walk below reads from memory.
    auto whole = ReadWholeFile(source);
    if (!whole) {
      r.messages.push_back(whole.error().message);
      return finish();
    }
    std::string_view bytes = *whole;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) bytes.remove_prefix(2);
    utf16Text = Utf16BytesToUtf8(bytes, r.sourceForm == TextForm::kUtf16Be);
    // fmemopen gets at least one byte of room even for empty text; the byte is read away below so
    // the reader sees end of file at once.
    in.reset(fmemopen(utf16Text.data(), std::max<size_t>(utf16Text.size(), 1), "rb"));
    if (!in) {
      r.messages.push_back(WithReason("Error opening source file : " + source.string(), errno));
      return finish();
    }
    if (utf16Text.empty()) std::fgetc(in.get());  // fmemopen needs a byte; read it away
  }
  // A strict conversion to a stream keeps everything until it is known to be complete.
  const bool holdBack = options.strict && sink.target.empty();
  if (auto error = sink.Open()) {
    r.messages.push_back(std::move(*error));
    return finish();
  }
  // After a failure the target is abandoned and stays as it was.
  auto fail = [&](std::string message) {
    sink.Abandon();
    r.messages.push_back(std::move(message));
    return finish();
  };

  std::error_code ec;
  // The decoded size for UTF-16, the file size otherwise; used for progress and for sizing the
  // first read.
  const uint64_t total = IsUtf16(r.sourceForm) ? utf16Text.size() : fs::file_size(source, ec);
  std::string& out = outBuffer_;
  out.clear();
  TextWriter writer(form, prep.targetLetters);
  writer.Start(out);

  LineReader reader(in.get(), readBuffer_, total);
  const bool unicodeInput = r.sourceForm == TextForm::kUtf8 || IsUtf16(r.sourceForm);
  // For Unicode to Unicode a null converter makes characters pass unchanged, so only their storage
  // form changes.
  UnicodeLines unicodeLines(formOnly ? nullptr : &*prep.converter, writer, options.keepTags, r.unconverted);
  ByteLines byteLines(*prep.converter, writer, options.keepTags, r.commaFix, r.unconverted);
  std::string decoded;
  std::string_view text;
  uint64_t lineNumber = 1, reported = 0;
  // 8-bit text is read many lines at once; the other forms one line at a time, so a bad line can
  // be reported by its number.
  auto next = [&](std::string_view& t) {
    return r.sourceForm == TextForm::kBytes ? reader.NextLines(t, kLinesAtOnce) : reader.Next(t);
  };
  while (next(text)) {
    if (unicodeInput) {
      if (!unicodeLines.Line(text, lineNumber, out)) {
        return fail(source.string() + " : not UTF-8 text (line " + std::to_string(lineNumber) + ")");
      }
    } else {
      if (r.sourceForm == TextForm::kCp1252Utf8) {
        auto bytes = Cp1252Utf8ToBytes(text);
        if (!bytes) {
          return fail(source.string() + " : not Windows-1252 text in UTF-8 (line " +
                      std::to_string(lineNumber) + ")");
        }
        decoded = std::move(*bytes);
        text = decoded;
      }
      byteLines.Lines(text, lineNumber, out);
    }
    // The count of line feeds handed on keeps the next number right; a piece of a long line
    // without a line feed leaves it unchanged.
    lineNumber += static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
    // A strict conversion that has failed goes on only to count.
    if (options.strict && r.unconverted.count > 0) out.clear();
    // Output goes to the sink in blocks of at least 1 MiB.
    if (out.size() >= LineReader::kBlock && !holdBack) {
      if (auto error = sink.Write(out)) return fail(std::move(*error));
      out.clear();
    }
    // Progress is reported only when the count of bytes read has changed.
    if (options.progress && reader.bytesRead() != reported) {
      reported = reader.bytesRead();
      options.progress(reported, total);
    }
    if (options.cancelled && options.cancelled()) return fail(std::string(kConversionCancelledMessage));
  }
  // The reader stops at end of file either way, so a read error is looked for only after the loop.
  if (reader.failed()) return fail(WithReason("Error reading source file : " + source.string(), errno));
  if (r.unconverted.count > 0) {
    const std::string where = source.string() + " : " + UnconvertedMessage(r.unconverted);
    // Strict conversion fails and leaves the target as it was; otherwise the message is added and
    // the conversion still completes.
    if (options.strict) return fail(where + "; nothing written");
    r.messages.push_back(where);
  }
  if (!out.empty()) {
    if (auto error = sink.Write(out)) return fail(std::move(*error));
  }
  // Commits the file, or flushes the stream.
  if (auto error = sink.Finish()) return fail(*error);
  if (options.progress) options.progress(total, total);
  r.status = std::string(kConversionDoneStatus);
  r.lastResult = true;
  return finish();
}

// A side not starting with "src" or "dst" gives only the no-side message, with applies left false.
// An identifier without a list position reports the name "NA" and the undetected message, for
// example "Target Encoding set as NA !".
DetectedEncodingReport ShowDetectedEncoding(const EncodingList& list, ConverterId id,
                                            std::string_view side) {
  DetectedEncodingReport report;
  if (!side.starts_with("src") && !side.starts_with("dst")) {
    report.message = std::string(kNoSideMessage);
    return report;
  }
  report.applies = true;
  report.sourceSide = side.starts_with("src");
  const ConverterEncoding* info = FindConverterEncoding(id);
  std::string_view name = "NA";
  if (const std::optional<int> position = list.PositionFor(id)) {
    report.position = position;
    name = info->statusName;
  } else {
    report.message = std::string(kUndetectedEncodingMessage);
  }
  report.status =
      std::string(report.sourceSide ? "Source Encoding detected as " : "Target Encoding set as ") +
      std::string(name) + " !";
  return report;
}

// Checks go in order: equal chosen items first, then an empty file name, then a missing choice.
// Example: both items missing and both file names empty gives the missing-file message.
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
