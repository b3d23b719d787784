/*
 * Writes output so that a target ends up either unchanged or holding the whole new content.
 * OutputFile::Open follows symbolic links and sends "-" to standard output. It writes FIFOs,
 * devices and sockets in place, and for a regular or missing file it creates a hidden temporary
 * beside the final name. Write gathers small pieces in State's 64 KiB buffer, and Commit flushes,
 * fsyncs, closes and renames the temporary over the final name. A failed Write or Commit, Abandon
 * or destruction calls Drop, which closes and unlinks the temporary. Calls run Open, then any
 * number of Writes, then one Commit; once finished, every further call fails with EBADF.
 */
#include "tavel/files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "temporary_files.h"

namespace tavel {

namespace fs = std::filesystem;

std::string SystemErrorText(int error_number) { return std::strerror(error_number); }

// Binary mode keeps the bytes as they are. An empty file gives an empty string, and only a hard
// read error after opening is reported as a failure.
Result<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path.string() + ": " + SystemErrorText(errno)};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return Error{path.string() + ": read failed"};
  return std::move(buffer).str();
}

namespace {

// Writes that still fit in this many buffered bytes are copied; larger ones flush the buffer and
// go straight to the descriptor.
constexpr size_t kBufferSize = 64 * 1024;
// A chain of 40 links resolves, while a 41st link ends the loop in FollowLinks with ELOOP.
constexpr int kMaxLinks = 40;
// Room for the dot, the dot and the six letters of a temporary name within NAME_MAX.
constexpr size_t kMaxTemporaryStem = 255 - 8;

// Gives the "path: reason" text that every failure here reports.
Error SystemError(const fs::path& path, int error_number) {
  return Error{path.string() + ": " + SystemErrorText(error_number)};
}

// Follows symbolic links to the name that is finally written; a dangling link gives the
// name it points to, which is then created.
Result<fs::path> FollowLinks(const fs::path& target, struct stat& info, bool& exists) {
  fs::path current = target;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    // lstat looks at the link itself rather than what it points to. ENOENT means this name is the
    // one to create; any other error is reported against the name the caller gave.
    if (lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return SystemError(target, errno);
      exists = false;
      return current;
    }
    // On return, `info` holds the last name's lstat result, and Open uses it for the type, mode
    // and owner checks.
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return current;
    }
    // A link's st_size is the length of its text. When st_size reports 0, 256 is used instead, and
    // one extra byte is added because readlink writes no terminator.
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return SystemError(target, errno);
    link.resize(static_cast<size_t>(n));
    const fs::path next(link);
    // Relative link text is resolved against the folder holding the link. For example, dir/outer →
    // "sub/inner" gives dir/sub/inner, and "real.txt" from there gives dir/sub/real.txt.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return SystemError(target, ELOOP);
}

// Six characters drawn from 62 by modulo. The generator is thread_local and seeded from
// random_device, the pid and the clock, so threads and forked processes draw differently.
std::string RandomLetters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random(
      std::random_device{}() ^ static_cast<uint64_t>(getpid()) ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string letters(6, ' ');
  for (char& c : letters) c = kLetters[random() % (sizeof(kLetters) - 1)];
  return letters;
}

// A socket target is written by connecting to it as a stream client. The function returns -1 with
// errno set, as open does, so Open handles both alike.
int ConnectSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  // The path and its NUL must fit in sun_path; a longer path fails with ENAMETOOLONG.
  if (name.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // errno is saved across close so the caller reports the reason connect failed.
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

// All of an OutputFile's state sits behind one pointer, so a moved-from OutputFile holds null and
// its Abandon does nothing.
struct OutputFile::State {
  Kind kind = Kind::kFile;
  fs::path target;
  // The name after following links. For kFile it is the rename destination; for kStream it is the
  // node that was opened.
  fs::path finalPath;
  // Set only for kFile: the hidden name that Commit renames onto finalPath.
  fs::path temporaryPath;
  int fd = -1;
  // The registration slot for the signal handler, or -1 when no slot was free.
  int slot = -1;
  // Set by a successful Commit or by Drop. After that, Write and Commit return EBADF and Drop does
  // nothing.
  bool finished = false;
  // Allocated on the first Write that fits, so outputs written only in large pieces never allocate
  // it.
  std::unique_ptr<char[]> buffer;
  size_t buffered = 0;

  // Standard output is named in messages as "standard output" rather than "-".
  Error Fail(int error_number) const {
    return SystemError(kind == Kind::kStandardOutput ? fs::path("standard output") : target,
                       error_number);
  }

  // Loops over short writes and retries on EINTR. It returns errno (0 on success) instead of a
  // Status, so callers can Drop before building the message.
  int WriteAll(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return 0;
  }

  // The buffer counts as empty even after an error; callers then Drop the whole output.
  int Flush() {
    const int err = WriteAll(buffer.get(), buffered);
    buffered = 0;
    return err;
  }

  // Standard output is never closed. A stream's descriptor is closed, and a file's temporary is
  // unlinked and its slot freed with the ending signals blocked, so a signal cannot arrive between
  // the two steps.
  void Drop() {
    if (finished) return;
    finished = true;
    if (kind == Kind::kStandardOutput) return;
    if (fd >= 0) close(fd);
    fd = -1;
    if (kind == Kind::kFile) {
      detail::EndingSignalsBlocked blocked;
      unlink(temporaryPath.c_str());
      detail::UnregisterTemporaryFile(slot);
    }
  }
};

OutputFile::OutputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
// The current output is discarded before taking the other's, so an uncommitted temporary is
// removed rather than orphaned.
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    state_ = std::move(other.state_);
  }
  return *this;
}
// Destroying an output that was never committed leaves the target as it was.
OutputFile::~OutputFile() { Abandon(); }

OutputFile::Kind OutputFile::kind() const { return state_->kind; }
const fs::path& OutputFile::finalPath() const { return state_->finalPath; }
const fs::path& OutputFile::temporaryPath() const { return state_->temporaryPath; }

Result<OutputFile> OutputFile::Open(const fs::path& target) {
  auto state = std::make_unique<State>();
  state->target = target;
  // Only the exact name "-" means standard output. WriteFileAtomically turns "-" into "./-" to
  // name a file instead.
  if (target == "-") {
    state->kind = Kind::kStandardOutput;
    state->fd = STDOUT_FILENO;
    return OutputFile(std::move(state));
  }

  struct stat info {};
  bool exists = false;
  auto resolved = FollowLinks(target, info, exists);
  if (!resolved) return resolved.error();
  state->finalPath = std::move(*resolved);
  const char* name = state->finalPath.c_str();

  // A directory is refused, including one reached through a link.
  if (exists && S_ISDIR(info.st_mode)) return SystemError(target, EISDIR);
  // FIFOs, devices and sockets are written in place as kStream, with no temporary, no fsync and no
  // rename. Opening a FIFO write-only waits until a reader opens it, and O_NOCTTY keeps a terminal
  // from becoming the controlling terminal.
  if (exists && !S_ISREG(info.st_mode)) {
    state->kind = Kind::kStream;
    state->fd = S_ISSOCK(info.st_mode) ? ConnectSocket(state->finalPath)
                                       : ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (state->fd < 0) return SystemError(target, errno);
    return OutputFile(std::move(state));
  }
  // Replacing a file one may not write to would get round its permissions.
  if (exists && access(name, W_OK) != 0) return SystemError(target, errno);

  // The temporary sits in the target's own folder so that rename stays within one file system. For
  // example, doc.txt gets .doc.txt.Ab3xYz.
  const fs::path folder = state->finalPath.parent_path();
  std::string stem = "." + state->finalPath.filename().string();
  // For a 255-character name, the stem "." plus 255 characters is cut to 247, giving a
  // 254-character temporary name.
  if (stem.size() > kMaxTemporaryStem) stem.resize(kMaxTemporaryStem);
  int err = EEXIST;
  // Up to 100 names are tried. Only an EEXIST collision retries; any other error ends the loop and
  // is reported.
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    state->temporaryPath = folder / (stem + "." + RandomLetters());
    // Ending signals stay blocked from create through register, so a signal cannot leave an
    // unregistered temporary behind.
    detail::EndingSignalsBlocked blocked;
    // A new file gets 0666 less the umask; a replacement gets the old file's mode below.
    state->fd = ::open(state->temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       exists ? 0600 : 0666);
    if (state->fd >= 0) {
      // A slot of -1 means a signal will not remove this file, though Drop and Commit still handle
      // it.
      state->slot = detail::RegisterTemporaryFile(state->temporaryPath.c_str());
      err = 0;
    } else {
      err = errno;
    }
  }
  if (err != 0) return SystemError(target, err);
  // The state is wrapped first, so if fchmod fails, the file's destructor unlinks the temporary.
  OutputFile file(std::move(state));
  if (exists) {
    State& s = *file.state_;
    // Keeping the owner needs privileges; without them the replacement is the writer's.
    if (info.st_uid != geteuid() || info.st_gid != getegid()) {
      (void)!fchown(s.fd, info.st_uid, info.st_gid);
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the type bits. For example, a
    // 0640 file is replaced by a 0640 file.
    if (fchmod(s.fd, info.st_mode & 07777) != 0) return s.Fail(errno);
  }
  return file;
}

// A piece that fits is copied into the buffer. For example, with 60 KiB buffered, an 8 KiB piece
// makes 68 KiB, so the 60 KiB is flushed and the 8 KiB written directly, keeping the order.
Status OutputFile::Write(std::string_view bytes) {
  State& s = *state_;
  if (s.finished) return s.Fail(EBADF);
  if (s.buffered + bytes.size() <= kBufferSize) {
    if (!s.buffer) s.buffer = std::make_unique<char[]>(kBufferSize);
    std::memcpy(s.buffer.get() + s.buffered, bytes.data(), bytes.size());
    s.buffered += bytes.size();
    return Ok();
  }
  int err = s.Flush();
  if (err == 0) err = s.WriteAll(bytes.data(), bytes.size());
  if (err != 0) {
    s.Drop();
    return s.Fail(err);
  }
  return Ok();
}

// fsync runs only for kFile, so the data is on disk before rename makes it visible. Standard
// output is flushed but neither synced nor closed.
Status OutputFile::Commit() {
  State& s = *state_;
  if (s.finished) return s.Fail(EBADF);
  int err = s.Flush();
  if (err == 0 && s.kind == Kind::kFile && fsync(s.fd) != 0) err = errno;
  if (err != 0) {
    s.Drop();
    return s.Fail(err);
  }
  if (s.kind == Kind::kStandardOutput) {
    s.finished = true;
    return Ok();
  }
  // The descriptor is cleared before close so that Drop cannot close it a second time.
  const int fd = s.fd;
  s.fd = -1;
  // An error reported by close also fails the commit.
  if (close(fd) != 0) err = errno;
  if (err == 0 && s.kind == Kind::kFile) {
    detail::EndingSignalsBlocked blocked;
    // If rename fails, Drop removes the temporary and the target keeps its old content.
    if (rename(s.temporaryPath.c_str(), s.finalPath.c_str()) != 0) {
      err = errno;
    } else {
      // After the rename, the temporary name no longer exists, so its slot is freed while signals
      // are still blocked.
      detail::UnregisterTemporaryFile(s.slot);
      s.finished = true;
    }
  }
  if (err != 0) {
    s.Drop();
    return s.Fail(err);
  }
  // Reached by streams and by files after a successful rename.
  s.finished = true;
  return Ok();
}

void OutputFile::Abandon() {
  if (state_) state_->Drop();
}

// Only registers the path for removal on a signal; the caller creates the file.
ScratchFile::ScratchFile(fs::path path)
    : path_(std::move(path)), slot_(detail::RegisterTemporaryFile(path_.c_str())) {}

// Unlinks whether or not the file was ever created; a missing file is ignored.
ScratchFile::~ScratchFile() {
  detail::EndingSignalsBlocked blocked;
  unlink(path_.c_str());
  detail::UnregisterTemporaryFile(slot_);
}

// Open, one Write, then Commit. A failed Write has already dropped the temporary.
Status WriteOutput(const fs::path& target, std::string_view content) {
  auto file = OutputFile::Open(target);
  if (!file) return file.error();
  if (auto written = file->Write(content); !written) return written;
  return file->Commit();
}

Status WriteFileAtomically(const fs::path& path, std::string_view content) {
  // "-" becomes "./-", a file in the working directory, so standard output is never chosen here.
  return WriteOutput(path == "-" ? fs::path(".") / path : path, content);
}

}  // namespace tavel
