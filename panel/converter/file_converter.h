// The text file converter: converts a whole text file from one encoding matrix to another.
// The converter dialog owns one and shows what it returns; the command-line converter and
// the selection and work-file conversions use it directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "panel/converter/detect.h"
#include "panel/converter/encodings.h"
#include "panel/converter/text_forms.h"

namespace tavel {

inline constexpr std::string_view kConversionTitle = "Tavel File Conversion";
inline constexpr std::string_view kSameEncodingMessage =
    "Source and Destination files are of the same encoding.  No conversion neccessary !";
inline constexpr std::string_view kMissingFileMessage =
    "Either source or destination file is not given. Conversion cannot be done.";
inline constexpr std::string_view kNoEncodingChosenMessage =
    "Choose the encodings of the source and the destination files.";
inline constexpr std::string_view kUnknownEncodingMessage = "MTX : Unknown encoding";
inline constexpr std::string_view kConversionDoneStatus = "Conversion Done !";
inline constexpr std::string_view kConversionCancelledMessage = "Conversion cancelled.";
inline constexpr std::string_view kUndetectedEncodingMessage =
    "Cannot determine source encoding. It is neither TSCII, TAB, Unicode, Quorel, Lippi nor "
    "Tavel. Please select the encoding manually.";
inline constexpr std::string_view kNoSideMessage = "Encoding should be set for Source or Target!";

struct ConversionOptions {
  // "Retain HTML": tags pass unchanged. A '<' opens a tag only when a letter, '/', '!' or '?'
  // follows it; the tag ends at the next '>', on the same line or a later one.
  bool keepTags = true;
  // 8-bit text saved as Windows-1252 characters in UTF-8 is read back as its bytes.
  bool recogniseCp1252Utf8 = false;
  // A Unicode target is UTF-8 without a byte-order mark and with the source's line ends;
  // this makes it UTF-16 little-endian with a byte-order mark and CR LF line ends.
  bool utf16Target = false;
  // When some characters cannot be converted, write nothing (the conversion fails).
  bool strict = false;
  // Called now and then with the bytes of the source read so far and its size.
  std::function<void(uint64_t done, uint64_t total)> progress;
  // Asked as often as `progress`; true stops the conversion, which then fails with
  // kConversionCancelledMessage and leaves the target (or the source, in place) as it was.
  std::function<bool()> cancelled;
};

// Characters the target has no form for: how many, and where the first one stands in the
// source (line and column from 1, in characters).
struct Unconverted {
  uint64_t count = 0;
  uint64_t line = 0;
  uint64_t column = 0;
};

struct ConversionResult {
  bool lastResult = false;
  bool targetIsUnicode = false;  // the output is Unicode (UTF-8, or UTF-16 with FF FE)
  bool sourceWasUnicode = false;
  bool commaFix = false;
  bool sameEncoding = false;  // refused: the source is already in the target's encoding and form
  TextForm sourceForm = TextForm::kBytes;
  Unconverted unconverted;
  std::vector<std::string> messages;  // to show, in order, titled kConversionTitle
  std::string status;                 // the status bar afterwards
};

// "3 characters could not be converted (the first at line 2, column 7)".
std::string UnconvertedMessage(const Unconverted& u);

// What ShowDetectedEncoding asks of the dialog.
struct DetectedEncodingReport {
  bool applies = false;            // false: `message` only, nothing changes
  bool sourceSide = false;
  std::optional<int> position;     // the list entry to select in that side's list
  std::string message;             // a box to show first, when not empty
  std::string status;              // the status bar text
};

// Reports a detected (or chosen) encoding: side "src..." for the source list, "dst..." for
// the target list.
DetectedEncodingReport ShowDetectedEncoding(const EncodingList& list, ConverterId id,
                                            std::string_view side);

// The checks of the "Convert" button: the message that refuses the conversion, or nothing.
// An item text is nothing when its list has no selected entry.
std::optional<std::string_view> CheckConvertRequest(const std::optional<std::string>& sourceItem,
                                                    const std::optional<std::string>& targetItem,
                                                    std::string_view sourceFile,
                                                    std::string_view targetFile);

// One conversion at a time: it keeps what the last one prepared for the next. A run over
// many files on many threads gives each thread its own.
class TextFileConverter {
 public:
  // `home` is where bare matrix file names are looked for when the current folder does not
  // have them.
  explicit TextFileConverter(std::filesystem::path home);

  // The matrices of the next conversion: list paths or bare matrix file names.
  std::string sourceMatrix;
  std::string targetMatrix;

  // Side "src" sets sourceMatrix, any other targetMatrix, to the identifier's matrix file.
  // An unknown identifier leaves both and gives kUnknownEncodingMessage.
  std::optional<std::string_view> SelectMatrixForEncoding(std::string_view side, ConverterId id);

  // Converts `source` into `target`; an empty target converts in place. The target (or, in
  // place, the source) is replaced only once the whole output is written; on failure it is
  // left as it was and the temporary file is removed.
  ConversionResult ConvertFile(const std::filesystem::path& source, const std::filesystem::path& target,
                               const ConversionOptions& options = {});
  // The same, writing the output to an open stream (standard output).
  ConversionResult ConvertToStream(const std::filesystem::path& source, std::FILE* out,
                                   std::string_view outName, const ConversionOptions& options = {});

  // Where a matrix name is read from: as given when it has a folder or exists there,
  // otherwise in the home folder when it is there.
  std::filesystem::path ResolveMatrix(std::string_view name) const;

  // Flags of the last conversion, as ConversionResult has them.
  bool lastResult = false;
  bool targetIsUnicode = false;
  bool sourceWasUnicode = false;
  bool commaFix = false;

 private:
  struct Sink;
  ConversionResult Run(const std::filesystem::path& source, Sink& sink, const ConversionOptions& options);

  // The matrices and line converter of the last conversion, kept for the next one with the
  // same matrices (a run over many files reads them once).
  struct Prepared {
    std::string sourceName, targetName;  // as given
    std::filesystem::path source, target;
    std::filesystem::file_time_type sourceTime, targetTime;
    bool sourceUnicode = false, targetUnicode = false;
    MTX sourceMtx, targetMtx;
    std::optional<LineConverter> converter;
    std::array<bool, 256> targetLetters{};
  };
  std::optional<Prepared> prepared_;
  // Work buffers kept from one file to the next.
  std::string headBuffer_, readBuffer_, outBuffer_;

  std::filesystem::path home_;
};

}  // namespace tavel
