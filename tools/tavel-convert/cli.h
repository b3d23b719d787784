// tavel-convert: detection and conversion of Tamil text files from the command line, over
// the control panel's converter.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace tavel::cli {

// Runs the command with its arguments (without the program name); matrices are looked for
// in `home`. Returns the exit code: 0 done, 1 a conversion or detection failed, 2 bad usage,
// 3 characters that could not be converted (and no other failure).
int RunTavelConvert(std::span<const std::string> args, const std::filesystem::path& home,
                    std::FILE* out, std::FILE* err);

}  // namespace tavel::cli
