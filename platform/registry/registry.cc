/*
 * Locates each root's file from the environment, loads it into a Key tree snapshot, and turns
 * every change into a locked read-modify-write. Changes only records operations. Registry::Apply
 * checks all of them first, then takes the FileLock and re-reads and parses the current file. It
 * keeps a damaged file through KeepBackup, replays the operations on the fresh tree, writes the
 * result atomically and only then replaces the snapshot. Reads and enumeration use the snapshot
 * alone, so they see the disk as of the last Open, Reload or successful change.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/registry/reg_file.h"
#include "tavel/files.h"

namespace tavel::registry {

namespace fs = std::filesystem;

namespace {

// Caps the names KeepBackup tries: file.bad, then file.bad.2 up to file.bad.100. When all of them
// exist with other content, the change fails rather than overwrite any of them.
constexpr int kMaxBackups = 100;

// An unset variable and one set to empty text both come back empty, so callers treat them alike.
std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// HOME wins. Only when it is unset or empty is the password database entry of the real user id
// consulted. When both are empty, the result is an error, which RootFile passes on.
Result<fs::path> HomeFolder() {
  std::string home = EnvOrEmpty("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
      home = pw->pw_dir;
    }
  }
  if (home.empty()) return Error{"the home folder of the user is unknown"};
  return fs::path(home);
}

// The text of a root's file; nothing when the file does not exist yet.
Result<std::optional<std::string>> ReadRootFile(const fs::path& file) {
  // The error_code overload reports a missing path as not_found instead of throwing. That type is
  // checked before ec, which may be set in the same case, so a file not yet created reads as an
  // empty root rather than an error.
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return std::optional<std::string>();
  if (ec) return Error{file.string() + ": " + ec.message()};
  auto text = ReadWholeFile(file);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(text.value()));
}

// An exclusive advisory lock on "<file>.lock", a file that is never replaced, so every
// writer locks the same inode however often the data file itself is renamed over.
class FileLock {
 public:
  static Result<FileLock> Acquire(const fs::path& file) {
    const std::string lock_path = file.string() + ".lock";
    // O_CREAT makes the lock file on first use, and nothing here removes it afterwards. O_CLOEXEC
    // keeps a spawned program from inheriting the descriptor and with it the lock.
    const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Error{lock_path + ": " + SystemErrorText(errno)};
    // Blocks until the lock is free. A signal interrupting the wait retries it, while any other
    // failure closes the descriptor before reporting.
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return Error{lock_path + ": " + SystemErrorText(err)};
    }
    return FileLock(fd);
  }
  // The moved-from lock gets -1, so its destructor closes nothing and the lock stays with the new
  // owner.
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Keeps a damaged file beside the original before it is replaced. A backup already holding
// the same bytes is reused, so repeated saves do not pile up copies.
Result<fs::path> KeepBackup(const fs::path& file, const std::string& content) {
  // Slots are tried in order. An existing file with identical bytes is reused, one with other or
  // unreadable bytes is skipped, and the first free name is written. Example: .bad holds earlier
  // damage, so new, different damage goes to .bad.2.
  for (int i = 1; i <= kMaxBackups; ++i) {
    fs::path candidate = file;
    candidate += i == 1 ? std::string(".bad") : ".bad." + std::to_string(i);
    std::error_code ec;
    if (fs::exists(candidate, ec)) {
      auto existing = ReadWholeFile(candidate);
      if (existing && existing.value() == content) return candidate;
      continue;
    }
    if (auto written = WriteFileAtomically(candidate, content); !written) return written.error();
    return candidate;
  }
  return Error{file.string() + ": too many damaged copies kept beside it already"};
}

// Adds a leading backslash for messages only: software becomes \software and an empty path becomes
// \, while \a is left as it is.
std::string DescribeKey(std::string_view key) {
  return key.empty() || key.front() != '\\' ? "\\" + std::string(key) : std::string(key);
}

// Judged on the parts SplitKeyPath yields, so doubled or edge backslashes neither count toward the
// depth limit nor reach IsStorableKeyName as empty names.
Status CheckKeyPath(std::string_view key) {
  const auto parts = SplitKeyPath(key);
  if (parts.size() > kMaxKeyDepth) return Error{"key nested too deeply: " + DescribeKey(key)};
  for (std::string_view part : parts) {
    if (!IsStorableKeyName(part)) return Error{"invalid key name: " + DescribeKey(key)};
  }
  return Ok();
}

}  // namespace

std::string_view RootName(Root root) {
  return root == Root::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// Precedence: the relocation variable for both roots, then the fixed machine path, then an
// absolute XDG_CONFIG_HOME, then HOME/.config. Example: XDG_CONFIG_HOME=relative/cfg with
// HOME=/home/u gives /home/u/.config/quorel/user.reg.
Result<fs::path> RootFile(Root root) {
  const char* file_name = root == Root::CurrentUser ? "user.reg" : "system.reg";
  if (const std::string dir = EnvOrEmpty(kRegistryDirVariable); !dir.empty()) {
    return fs::path(dir) / file_name;
  }
  if (root == Root::LocalMachine) return fs::path("/etc/xdg/quorel") / file_name;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  fs::path config = EnvOrEmpty("XDG_CONFIG_HOME");
  if (config.empty() || config.is_relative()) {
    auto home = HomeFolder();
    if (!home) return home.error();
    config = home.value() / ".config";
  }
  return config / "quorel" / file_name;
}

// ---- Changes ----

Changes& Changes::CreateKey(std::string_view key) {
  // Only records the operation; nothing is checked or touched until Registry::Apply runs it. Every
  // builder returns the same object so calls chain.
  ops_.push_back({Kind::CreateKey, std::string(key), {}, {}});
  return *this;
}

Changes& Changes::WriteString(std::string_view key, std::string_view name,
                              std::string_view value) {
  ops_.push_back({Kind::Write, std::string(key), std::string(name),
                  Value::String(std::string(value))});
  return *this;
}

Changes& Changes::WriteInteger(std::string_view key, std::string_view name, int32_t value) {
  // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and ReadInteger casts it back to
  // -1.
  ops_.push_back({Kind::Write, std::string(key), std::string(name),
                  Value::Integer(static_cast<uint32_t>(value))});
  return *this;
}

Changes& Changes::WriteBool(std::string_view key, std::string_view name, bool value) {
  return WriteInteger(key, name, value ? 1 : 0);
}

Changes& Changes::DeleteValue(std::string_view key, std::string_view name) {
  ops_.push_back({Kind::DeleteValue, std::string(key), std::string(name), {}});
  return *this;
}

Changes& Changes::DeleteKey(std::string_view key) {
  ops_.push_back({Kind::DeleteKey, std::string(key), {}, {}});
  return *this;
}

// ---- Registry ----

Registry Registry::Open(Root root) {
  auto file = RootFile(root);
  // Without a path the registry is empty and read-only, and Apply later reports this first problem
  // as its error.
  if (!file) {
    Registry r({}, root, Access::ReadOnly);
    r.problems_.push_back(file.error().message);
    return r;
  }
  // Relocation makes the machine root writable too. Otherwise only the user root is.
  const bool relocated = !EnvOrEmpty(kRegistryDirVariable).empty();
  const Access access =
      root == Root::CurrentUser || relocated ? Access::ReadWrite : Access::ReadOnly;
  return OpenFile(file.value(), root, access);
}

Registry Registry::OpenFile(const fs::path& file, Root root, Access access) {
  Registry r(file, root, access);
  r.Reload();
  return r;
}

void Registry::Reload() {
  // Cleared first, so a missing or unreadable file leaves an empty tree rather than the old
  // snapshot.
  tree_ = Key();
  problems_.clear();
  if (file_.empty()) return;
  auto text = ReadRootFile(file_);
  if (!text) {
    problems_.push_back(text.error().message);
    return;
  }
  if (!text.value()) return;
  ParsedFile parsed = ParseRegFile(*text.value(), RootName(root_));
  tree_ = std::move(parsed.root);
  for (const std::string& p : parsed.problems) problems_.push_back(file_.string() + " " + p);
}

bool Registry::KeyExists(std::string_view key) const { return tree_.Find(key) != nullptr; }

bool Registry::ValueExists(std::string_view key, std::string_view name) const {
  return TypeOf(key, name).has_value();
}

std::optional<ValueType> Registry::TypeOf(std::string_view key, std::string_view name) const {
  const Key* k = tree_.Find(key);
  if (k == nullptr) return std::nullopt;
  const Value* v = k->FindValue(name);
  if (v == nullptr) return std::nullopt;
  return v->type;
}

namespace {

// Shared by the typed readers, so every failure names the key, the value and the type wanted. A
// wanted String reads as "a string" and anything else as "an integer".
Result<const Value*> Lookup(const Key& tree, std::string_view key, std::string_view name,
                            ValueType wanted) {
  const Key* k = tree.Find(key);
  if (k == nullptr) return Error{"Key " + DescribeKey(key) + " does not exist"};
  const Value* v = k->FindValue(name);
  if (v == nullptr) {
    return Error{"Value \"" + std::string(name) + "\" of " + DescribeKey(key) +
                 " does not exist"};
  }
  if (v->type != wanted) {
    return Error{"Value \"" + std::string(name) + "\" of " + DescribeKey(key) + " is not " +
                 (wanted == ValueType::String ? "a string" : "an integer")};
  }
  return v;
}

}  // namespace

Result<std::string> Registry::ReadString(std::string_view key, std::string_view name) const {
  auto v = Lookup(tree_, key, name, ValueType::String);
  if (!v) return v.error();
  return v.value()->text;
}

Result<int32_t> Registry::ReadInteger(std::string_view key, std::string_view name) const {
  auto v = Lookup(tree_, key, name, ValueType::Integer);
  if (!v) return v.error();
  return static_cast<int32_t>(v.value()->number);
}

Result<bool> Registry::ReadBool(std::string_view key, std::string_view name) const {
  auto v = ReadInteger(key, name);
  if (!v) return v.error();
  // Goes through ReadInteger, so a string value is an error rather than false. Any nonzero
  // integer, 2 for instance, reads as true.
  return v.value() != 0;
}

std::vector<std::string> Registry::KeyNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* k = tree_.Find(key)) {
    for (size_t i = 0; i < k->child_count(); ++i) names.push_back(k->child(i).name());
  }
  return names;
}

std::vector<std::string> Registry::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* k = tree_.Find(key)) {
    for (const auto& nv : k->values()) names.push_back(nv.first);
  }
  return names;
}

Status Registry::Apply(const Changes& changes) {
  // Reset first, so last_backup() describes only this call, even when it fails early.
  last_backup_.clear();
  if (file_.empty()) {
    return Error{problems_.empty() ? "no registry file" : problems_.front()};
  }
  if (access_ != Access::ReadWrite) return Error{file_.string() + " is read only"};

  // Every operation is checked before the folder, lock or file is touched, so one bad operation in
  // a batch writes nothing at all. Value names are checked only for writes.
  for (const Changes::Op& op : changes.ops_) {
    if (auto ok = CheckKeyPath(op.key); !ok) return ok;
    if (op.kind == Changes::Kind::Write && !IsStorableValueName(op.name)) {
      return Error{"invalid value name: \"" + op.name + "\""};
    }
    if (op.kind == Changes::Kind::DeleteKey && SplitKeyPath(op.key).empty()) {
      return Error{"the root key cannot be deleted"};
    }
  }

  std::error_code ec;
  // The folder must exist before the lock file can be created in it. A path whose parent is a
  // regular file fails here.
  fs::create_directories(file_.parent_path(), ec);
  if (ec) return Error{file_.parent_path().string() + ": " + ec.message()};

  // Held until the function returns, covering the re-read, the backup and the replacing write.
  auto lock = FileLock::Acquire(file_);
  if (!lock) return lock.error();

  // What is on disk now, not what was there when this snapshot was taken: other programs
  // may have saved since, and their values must survive this save.
  auto text = ReadRootFile(file_);
  if (!text) return text.error();
  ParsedFile current;
  // A missing file leaves current as a default ParsedFile, so the backup step runs only when text
  // holds data.
  if (text.value()) current = ParseRegFile(*text.value(), RootName(root_));

  if (!current.problems.empty()) {
    // The damaged bytes are kept before anything replaces them. If they cannot be kept, the change
    // is refused.
    auto backup = KeepBackup(file_, *text.value());
    if (!backup) return Error{"cannot keep the damaged " + file_.string() + ": " +
                              backup.error().message};
    last_backup_ = backup.value();
  }

  Key& tree = current.root;
  // Operations replay in the order they were added, so a later DeleteKey can undo an earlier Write
  // in the same batch.
  for (const Changes::Op& op : changes.ops_) {
    switch (op.kind) {
      case Changes::Kind::CreateKey:
        tree.Create(op.key);
        break;
      case Changes::Kind::Write:
        tree.Create(op.key).SetValue(op.name, op.value);
        break;
      case Changes::Kind::DeleteValue:
        // A missing key or value is not an error; nothing happens.
        if (Key* k = tree.Find(op.key)) k->EraseValue(op.name);
        break;
      case Changes::Kind::DeleteKey:
        tree.Erase(op.key);
        break;
    }
  }

  // Nothing in memory changes unless this write succeeds, so a failure leaves both the file and
  // the snapshot as they were.
  if (auto written = WriteFileAtomically(file_, FormatRegFile(tree, RootName(root_)));
      !written) {
    return written;
  }
  // The snapshot becomes exactly what was written, including other programs' values read under the
  // lock, and the old file's problems no longer apply.
  tree_ = std::move(tree);
  problems_.clear();
  return Ok();
}

// Each one-change helper is a one-operation batch, so it gets the same checks, locking and backup
// as Apply.
Status Registry::CreateKey(std::string_view key) { return Apply(Changes().CreateKey(key)); }

Status Registry::WriteString(std::string_view key, std::string_view name,
                             std::string_view value) {
  return Apply(Changes().WriteString(key, name, value));
}

Status Registry::WriteInteger(std::string_view key, std::string_view name, int32_t value) {
  return Apply(Changes().WriteInteger(key, name, value));
}

Status Registry::WriteBool(std::string_view key, std::string_view name, bool value) {
  return Apply(Changes().WriteBool(key, name, value));
}

Status Registry::DeleteValue(std::string_view key, std::string_view name) {
  return Apply(Changes().DeleteValue(key, name));
}

Status Registry::DeleteKey(std::string_view key) { return Apply(Changes().DeleteKey(key)); }

}  // namespace tavel::registry
