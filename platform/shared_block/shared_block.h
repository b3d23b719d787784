// The 16-byte block that every process of the user's session shares: keyboard layout,
// encoding, a reserved word and the host window. Each field is one aligned 32-bit
// little-endian word, read and written whole without a lock; the last writer wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::platform {

inline constexpr char kSharedBlockName[] = "t2000filemap";
inline constexpr size_t kSharedBlockSize = 16;

// The texts of the error box shown when the block is not available.
inline constexpr char kSharedBlockErrorTitle[] = "Tavel2000-SE";
inline constexpr char kFileMappingError[] = "File Mapping Error";
inline constexpr char kSharedMemoryError[] = "Shared Memory Error !";

enum class SharedField : uint8_t {
  kLayout = 0,      // offset 0
  kEncoding = 1,    // offset 4
  kReserved = 2,    // offset 8
  kHostWindow = 3,  // offset 12
};

class SharedBlock {
 public:
  // Opens the user's block, creating it filled with zeros when no process has it yet.
  // Errors carry kFileMappingError (cannot create or open) or kSharedMemoryError (cannot
  // map). `name` exists for tests, which must not disturb the user's real block.
  static Result<SharedBlock> Open(std::string_view name = kSharedBlockName);

  // Removes the named block so that the next opener creates it afresh (tests only).
  static void Remove(std::string_view name);

  SharedBlock(SharedBlock&& other) noexcept;
  SharedBlock& operator=(SharedBlock&& other) noexcept;
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;
  ~SharedBlock();

  // True when this opener created the block (it then sets the first layout and encoding).
  bool created() const { return created_; }

  uint32_t Load(SharedField field) const;
  void Store(SharedField field, uint32_t value);

 private:
  SharedBlock(uint32_t* words, bool created) : words_(words), created_(created) {}
  uint32_t* words_ = nullptr;
  bool created_ = false;
};

}  // namespace tavel::platform
