// "Default Romanised ...": a chosen romanisation matrix becomes the converters' default
// romanisation, saved as roman.mtx under the name "Default Roman".
#pragma once

#include <filesystem>

#include "tavel/result.h"

namespace tavel::panel {

inline constexpr char kDefaultRomanFile[] = "roman.mtx";
inline constexpr char kDefaultRomanName[] = "Default Roman";
inline constexpr char kRomanisedFilter[] = "Romanised MTX Files (*_roman.mtx)";

Status MakeDefaultRomanised(const std::filesystem::path& chosen, const std::filesystem::path& home);

}  // namespace tavel::panel
