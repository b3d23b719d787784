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

#include "panel/converter/detect.h"
#include "panel/converter/encodings.h"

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
inline constexpr std::string_view kUndetectedEncodingMessage =
    "Cannot determine source encoding. It is neither TSCII, TAB, Unicode, Quorel, Lippi nor "
    "Tavel. Please select the encoding manually.";
inline constexpr std::string_view kNoSideMessage = "Encoding should be set for Source or Target!";
// Suffix of the file an in-place conversion writes before it replaces the source.
inline constexpr std::string_view kInPlaceSuffix = "_dst";

struct ConversionOptions {
  bool keepTags = true;  // "Retain HTML"
  // Beyond the dialog's formats, for the command-line converter: a Unicode source may be
  // UTF-8; 8-bit text saved as Windows-1252 characters in UTF-8 is read back as its bytes;
  // a Unicode target is written as UTF-8 with LF line ends instead of UTF-16 with CR LF.
  bool acceptUtf8Source = false;
  bool recogniseCp1252Utf8 = false;
  bool utf8Target = false;
  // Called now and then with the bytes of the source read so far and its size.
  std::function<void(uint64_t done, uint64_t total)> progress;
};

struct ConversionResult {
  bool lastResult = false;
  bool targetIsUnicode = false;   // the output is Unicode (UTF-16 with FF FE unless UTF-8)
  bool sourceWasUnicode = false;
  bool commaFix = false;
  TextForm sourceForm = TextForm::kBytes;
  std::vector<std::string> messages;  // to show, in order, titled kConversionTitle
  std::string status;                 // the status bar afterwards
};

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
DetectedEncodingReport ShowDetectedEncoding(const EncodingList& list, uint16_t identifier,
                                            std::string_view side);

// The checks of the "Convert" button: the message that refuses the conversion, or nothing.
// An item text is nothing when its list has no selected entry.
std::optional<std::string_view> CheckConvertRequest(const std::optional<std::string>& sourceItem,
                                                    const std::optional<std::string>& targetItem,
                                                    std::string_view sourceFile,
                                                    std::string_view targetFile);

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
  std::optional<std::string_view> SelectMatrixForEncoding(std::string_view side, uint16_t identifier);

  // Converts `source` into `target`; an empty target converts in place. The target (or, in
  // place, the source) is replaced only once the whole output is written; on failure an
  // existing target is left as it was and, in place, the source stays and the partial
  // "_dst" file is kept beside it.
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

  std::filesystem::path home_;
};

}  // namespace tavel
