// Small byte-string helpers the whole suite shares. Case folding is ASCII only: the names
// and keywords compared this way are ASCII, and 8-bit Tamil bytes must never fold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavel {

// Blanks and control characters (bytes up to 32) off both ends, as dialogs trim what they
// store.
std::string_view Trim(std::string_view text);
// Spaces and tabs off both ends; line ends and other control characters stay.
std::string_view TrimBlanks(std::string_view text);

// Lines of a text: CR LF, LF and a lone CR each end a line; a final line end adds no empty
// line. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);
// The same lines as strings of their own, for lists kept after the text is gone.
std::vector<std::string> SplitLinesCopied(std::string_view text);
// Lines joined with CR LF between them (none after the last).
std::string JoinLines(const std::vector<std::string>& lines);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
// Alphabetical order that ignores case.
bool LessIgnoringCase(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);

// Text for HTML or XML content and attribute values: & < > and " as entities.
void AppendMarkupEscaped(std::string& out, std::string_view text);
std::string MarkupEscaped(std::string_view text);

enum class HexLetters { kUpper, kLower };
// Two hex digits for a byte.
void AppendHexByte(std::string& out, unsigned char byte, HexLetters letters = HexLetters::kUpper);
// Bytes as hex digit pairs separated by spaces, e.g. "A6 B8 A1": how tests and tools show
// 8-bit text that a terminal cannot.
std::string HexDump(std::string_view bytes, HexLetters letters = HexLetters::kUpper);
// The value of a hex digit of either case, -1 for any other byte.
int HexDigitValue(char c);

}  // namespace tavel
