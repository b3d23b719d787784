/*
 * Maps the session's 16-byte shared block from a POSIX shared memory object whose name ends in the
 * user id. Open creates the object exclusively or opens the existing one. It refuses objects not
 * owned by the user or open to others, grows the object to full size and maps it shared. Load and
 * Store then access whole words atomically, always in little-endian order. The object owns the
 * mapping and unmaps it when destroyed or assigned over.
 */
#include "platform/shared_block/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <utility>

namespace tavel::platform {
namespace {

// Load and Store need lock-free atomics, because the words are shared with other processes.
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);

// One object per user: the name carries the user id.
std::string ObjectName(std::string_view name) {
  return "/" + std::string(name) + "-" + std::to_string(getuid());
}

uint32_t ToLittleEndian(uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(v);
  return v;
}

}  // namespace

Result<SharedBlock> SharedBlock::Open(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return Error{kFileMappingError};
  const std::string object = ObjectName(name);
  bool created = true;
  // O_EXCL decides who created the object: only the one opener whose exclusive create succeeds
  // reports created.
  int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
  }
  if (fd < 0) return Error{kFileMappingError};
  struct stat st {};
  // Another user could have made an object of this name first; never share state with it.
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 0077) != 0) {
    close(fd);
    return Error{kFileMappingError};
  }
  // The creator may not have sized it yet; growing zero-fills and never shrinks.
  if (st.st_size < static_cast<off_t>(kSharedBlockSize) &&
      ftruncate(fd, kSharedBlockSize) != 0) {
    close(fd);
    return Error{kFileMappingError};
  }
  void* map = mmap(nullptr, kSharedBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after the descriptor is closed, so no descriptor is kept.
  close(fd);
  if (map == MAP_FAILED) return Error{kSharedMemoryError};
  return SharedBlock(static_cast<uint32_t*>(map), created);
}

void SharedBlock::Remove(std::string_view name) { shm_unlink(ObjectName(name).c_str()); }

SharedBlock::SharedBlock(SharedBlock&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)), created_(other.created_) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
  if (this != &other) {
    if (words_ != nullptr) munmap(words_, kSharedBlockSize);
    words_ = std::exchange(other.words_, nullptr);
    created_ = other.created_;
  }
  return *this;
}

SharedBlock::~SharedBlock() {
  if (words_ != nullptr) munmap(words_, kSharedBlockSize);
}

uint32_t SharedBlock::Load(SharedField field) const {
  std::atomic_ref<uint32_t> word(words_[static_cast<size_t>(field)]);
  // On big-endian hosts the word is swapped both ways, so memory always holds little-endian, e.g.
  // 1 as the bytes 01 00 00 00.
  return ToLittleEndian(word.load(std::memory_order_acquire));
}

void SharedBlock::Store(SharedField field, uint32_t value) {
  std::atomic_ref<uint32_t> word(words_[static_cast<size_t>(field)]);
  word.store(ToLittleEndian(value), std::memory_order_release);
}

}  // namespace tavel::platform
