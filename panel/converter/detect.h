// Guessing the encoding of Tamil text from how often each encoding's consonant bytes stand
// next to its vowel-sign bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "matrix/encoding_table.h"
#include "tavel/result.h"

namespace tavel {

// Bytes a file is read in for detection, and how many such reads are looked at.
inline constexpr size_t kDetectReadBytes = 998;
inline constexpr size_t kDetectMaxReads = 502;

// The identifier of the best-scoring 8-bit encoding of one piece of text (49201 Tavel,
// 49205 Quorel-6, 49202 TSCII 1.7 or, with a byte AD, 49215 TSCII 1.6, 49203 TAB, 49216
// Lippi, 49217 Kanian); 49206 when any byte is 0B (UTF-16 Tamil); 0 without evidence.
// Ties go to the encoding named first above.
ConverterId DetectLineEncoding(std::string_view bytes);

// The encoding of a whole text: every read (a line, or up to 998 bytes of a long one; at
// most 502 reads) votes for the encoding DetectLineEncoding finds in it. Any Unicode vote
// wins; otherwise the most votes win, ties and no votes at all going to Tavel. TSCII 1.6 and
// 1.7 lines vote for TSCII together; it is 1.6 when any of them carried the byte AD.
ConverterId DetectTextEncoding(std::string_view content);

// DetectTextEncoding, also saying when TAB text may as well be TAM: the identifier is then
// TAB and `ambiguousWith` TAM (otherwise 0).
struct TextDetection {
  ConverterId identifier = ConverterId::kNone;
  ConverterId ambiguousWith = ConverterId::kNone;
};
TextDetection DetectText(std::string_view content);

// DetectTextEncoding over the start of a file; the error is "File <path> cannot be opened !".
Result<ConverterId> DetectFileEncoding(const std::filesystem::path& path);

// How a text file stores its characters, as far as the converter cares.
enum class TextForm : uint8_t {
  kBytes,       // 8-bit text (or anything else): the bytes themselves
  kUtf16,       // UTF-16 little-endian (byte-order mark FF FE, or the byte order seen)
  kUtf16Be,     // UTF-16 big-endian
  kUtf8,        // UTF-8 holding Unicode Tamil, with or without a byte-order mark
  kCp1252Utf8,  // 8-bit Tamil bytes saved as the Windows-1252 characters they stand for
};

struct Inspection {
  ConverterId identifier = ConverterId::kNone;
  TextForm form = TextForm::kBytes;
  ConverterId ambiguousWith = ConverterId::kNone;  // as TextDetection
};

// Detection that also knows UTF-8: Unicode Tamil in UTF-8 is 49206, and UTF-8 text made
// only of Windows-1252 characters whose bytes score as an 8-bit encoding is that encoding
// in the kCp1252Utf8 form. Everything else is DetectTextEncoding on the bytes.
Inspection InspectText(std::string_view head);
Result<Inspection> InspectFile(const std::filesystem::path& path);

// The part of a file that detection looks at: its first 502 × 998 bytes.
Result<std::string> ReadDetectionHead(const std::filesystem::path& path);
// The same from an open file (named `path` in the message), into `head`.
Status ReadDetectionHead(std::FILE* f, const std::filesystem::path& path, std::string& head);

}  // namespace tavel

namespace tavel {
// True when `head` is valid UTF-8, apart from a sequence cut off at its end.
bool LooksLikeUtf8(std::string_view head);
}  // namespace tavel
