// REGEDIT4 text: the form in which a registry root is kept on disk.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\software\quorel systems\quorel9\ini]
//   "NameEnglish"="Kavitha"
//   "KbdType"=dword:00000001
//
// Strings are written quoted with \\ and \" escaped; a string that would not survive a text
// line (control characters, bytes that are not UTF-8, such as 8-bit Tamil text) is written as
// hex(1): bytes instead, so every value reads back byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/reg_tree.h"

namespace tavel::registry {

// Limits on key depth and name lengths that every program reading the store can rely on;
// deeper or longer names in a file are reported as problems.
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

struct ParsedFile {
  Key root;
  // One line per part of the text that could not be read ("line 7: ..."); those parts are
  // left out of `root`, the rest is read normally.
  std::vector<std::string> problems;
};

// `root_name` is the name the keys of this file start with, e.g. "HKEY_CURRENT_USER";
// sections under any other root are problems.
ParsedFile ParseRegFile(std::string_view text, std::string_view root_name);

std::string FormatRegFile(const Key& root, std::string_view root_name);

// Whether a key or value name can be stored: no control characters, within the limits.
bool IsStorableKeyName(std::string_view name);
bool IsStorableValueName(std::string_view name);

}  // namespace tavel::registry
