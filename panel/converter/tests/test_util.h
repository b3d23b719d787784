// Helpers shared by the converter's tests: a scratch folder and file access.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/testing/testing.h"
#include "tavel/text.h"

#include "matrix/mtx.h"

namespace tavel::testing_util {

namespace fs = std::filesystem;

// A scratch folder removed at the end, as every subsystem's tests have it.
using ScratchDir = tavel::testing::TempDir;

inline void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Hex(std::string_view bytes) { return HexDump(bytes); }

inline std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// A matrix spelling only "ka" and "kaa", enough to see a conversion happen.
inline void WriteMatrix(const fs::path& path, const char* name, const char* ka, const char* kaa) {
  MTX m;
  m.encodingName = name;
  m.undefinedTag = "<nd>";
  m.matrix[1][0] = ka;
  m.matrix[1][1] = kaa;
  m.maxCellLength = static_cast<int>(std::max(std::strlen(ka), std::strlen(kaa)));
  ASSERT_TRUE(m.Write(path).ok());
}

}  // namespace tavel::testing_util
