// UTF-8 and UTF-16 helpers over plain strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavel {

// Appends the UTF-8 form of one code point (invalid code points become U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

// Decodes one code point at `pos`, advancing it; nothing for an invalid or truncated
// sequence (pos is then left unchanged).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

bool IsValidUtf8(std::string_view text);

std::string Utf16ToUtf8(std::u16string_view text);
// The same, appended to `out` (for output built up without a string per piece).
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
// Nothing when `text` is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace tavel
