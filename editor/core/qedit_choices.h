// What the rich text editor's window decides without Qt: its fonts and status name by the
// engine's encoding, the size box's range, the ruler's arithmetic, captions and filters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/core/document_mode.h"

namespace tavel::editor {

inline constexpr char kEditorName[] = "Quorel Editor";
inline constexpr char kEditorTitle[] = "Quorel Editor 3.0.2";
inline constexpr char kUntitled[] = "Untitled";
// The engine's encodings reach the window as commands 49200 + the encoding number.
inline constexpr int kEncodingCommandBase = 49200;

// The families of one encoding; empty where the framework's default font serves.
struct EncodingFonts {
  std::string_view rich;
  std::string_view plain;
  std::string_view findReplace;
  std::string_view activation;
};

// Every encoding has an entry; those without Tamil fonts of their own have empty names.
const EncodingFonts& FontsForEncoding(int encoding);
std::string_view DocumentFont(int encoding, DocumentMode mode);

// The status bar's name of an encoding; nothing where the previous name stays.
std::optional<std::string_view> EncodingName(int encoding);

// "<file name> - Quorel Editor".
std::string DocumentCaption(std::string_view path);

// The size box: what a value typed into it does to the selection.
inline constexpr int kMinFontSize = 1;
inline constexpr int kMaxFontSize = 1638;
inline constexpr char kFontSizeRangeMessage[] = "The number must be between 1 and 1638.";
struct FontSizeChoice {
  bool apply = false;       // the selection takes `size`
  bool outOfRange = false;  // the range message is shown and the box corrected to `size`
  int size = 0;
};
FontSizeChoice ChooseFontSize(long long typed);

// The ruler: indents in points, positions in ruler pixels (a point is 4/3 pixel).
struct Indents {
  int first = 0;  // the first line, from the margin
  int left = 0;   // the other lines, from the first line's indent
  int right = 0;
};
struct MarkerPositions {
  int first = 0;
  int left = 0;
  int right = 0;
};
MarkerPositions PlaceMarkers(const Indents& indents, int rulerWidth);
// Each drop changes the indents as the marker's left edge (with the grab's offset) says.
Indents DropFirstIndent(Indents indents, const MarkerPositions& markers, int dragOffset);
Indents DropLeftIndent(Indents indents, int leftMarker, int dragOffset);
Indents DropRightIndent(Indents indents, int rightMarker, int dragOffset, int rulerWidth);

// The file dialogs' filters as label and pattern.
struct FileFilter {
  std::string_view label;
  std::string_view pattern;
};
std::span<const FileFilter> OpenFilters();
std::span<const FileFilter> SaveFilters();
inline constexpr char kSaveDefaultExtension[] = "rtf";

// How a plain text file holds its text: the 8-bit encodings' bytes, or UTF-8.
enum class PlainCoding { kBytes, kUtf8 };
// A new document: bytes while the engine types an 8-bit encoding, UTF-8 otherwise.
PlainCoding CodingForEncoding(int encoding);
// A file read: UTF-8 when it holds non-ASCII UTF-8, bytes when it is not UTF-8, and the
// encoding's choice when it is plain ASCII.
PlainCoding CodingForFile(std::string_view content, int encoding);

// The question asked before a plain text file is saved.
inline constexpr char kPlainSaveQuestion[] =
    "Formating will not be saved in QTF or TXT files.  If you have formated text, click 'No' now, "
    "select 'Save As' and choose QRT or RTF as the file type.\n\nOk to loose formating information ?";

}  // namespace tavel::editor
