// Converting a document file: target naming, the working copy, and writing the target so
// that a failed conversion never leaves a partial file under the target's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "rtfconv/font_classifier.h"
#include "rtfconv/font_grid.h"
#include "rtfconv/rtf_document.h"
#include "tavel/result.h"

namespace tavel::rtf {

// The converted document: the target's prefix in front of the source's name, same folder.
std::filesystem::path TargetPathFor(const std::filesystem::path& source, std::string_view prefix);
// The working copy: the source with its extension replaced by ".~".
std::filesystem::path WorkingCopyPathFor(const std::filesystem::path& source);
// Documents of the rich text editor (".qrt", ".QRT") need not balance their braces.
bool IsEditorDocument(const std::filesystem::path& path);

// LoadFontTable on a file; "Cannot load Font Table from : <path>" when it cannot be read.
Result<std::string> LoadFontTableFromFile(const std::filesystem::path& source, FontGrid& grid,
                                          const FontClassifier& classifier,
                                          std::string_view target_tag);

// Whether `source` is an RTF document, i.e. starts with "{\rtf" after any white space. The
// error names the file and what is wrong: "<path>: not an RTF document (empty file)".
Status CheckRtfDocument(const std::filesystem::path& source);

struct FileConversionOptions {
  std::string target_tag;
  // Called with (bytes done, bytes in all) while the document is converted.
  std::function<void(uint64_t, uint64_t)> progress;
  // The message for a document whose braces do not balance; UnbalancedBracesMessage
  // without it.
  std::function<std::string(int64_t)> describe_unbalanced;
};

// Converts `source` into `target` (replacing an existing target only on success). The
// working copy is made first and removed afterwards.
Result<ConversionReport> ConvertFile(const std::filesystem::path& source,
                                     const std::filesystem::path& target, FontGrid& grid,
                                     const FontClassifier& classifier,
                                     const FileConversionOptions& options);

}  // namespace tavel::rtf
