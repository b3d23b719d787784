// The suite's registry: two roots of keys and values, each kept in one REGEDIT4 file.
//
//   current user   $XDG_CONFIG_HOME/quorel/user.reg   (~/.config/quorel/user.reg)
//   local machine  /etc/xdg/quorel/system.reg          (read only for the suite)
//
// TAVEL_REGISTRY_DIR, when set, holds both files instead (user.reg and system.reg, the
// machine file then writable too): for tests and portable installs.
//
// A Registry is a snapshot of one root taken when it is opened; reads never touch the disk.
// Every change (a single Write... or a batch of Changes) is one locked read-modify-write of
// the file: the file is read again under an advisory lock, the changes are applied to what
// is there now, and the result replaces the file atomically. So two programs saving
// different values at the same time both keep theirs, and a reader never sees half a file.
//
// A file that is partly unreadable does not stop anything: the readable part is used, the
// rest counts as missing and is listed in problems(); the next change keeps the damaged
// original beside the file (user.reg.bad, user.reg.bad.2 ...) before replacing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/reg_tree.h"
#include "tavel/result.h"

namespace tavel::registry {

enum class Root { CurrentUser, LocalMachine };

inline constexpr const char* kRegistryDirVariable = "TAVEL_REGISTRY_DIR";

// The file that keeps a root, from the environment as described above; an error when no
// home folder can be found for the user.
Result<std::filesystem::path> RootFile(Root root);

// "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE": how the file names its keys.
std::string_view RootName(Root root);

// A list of changes applied together, in order, under one lock. Key paths are full paths
// below the root ("\software\quorel systems\quorel9\ini"); writing a value creates its key.
class Changes {
 public:
  Changes& CreateKey(std::string_view key);
  Changes& WriteString(std::string_view key, std::string_view name, std::string_view value);
  Changes& WriteInteger(std::string_view key, std::string_view name, int32_t value);
  Changes& WriteBool(std::string_view key, std::string_view name, bool value);  // 0 or 1
  Changes& DeleteValue(std::string_view key, std::string_view name);  // missing: nothing to do
  Changes& DeleteKey(std::string_view key);  // with all its sub-keys; missing: nothing to do

  bool empty() const { return ops_.empty(); }

 private:
  friend class Registry;
  enum class Kind { CreateKey, Write, DeleteValue, DeleteKey };
  struct Op {
    Kind kind;
    std::string key;
    std::string name;
    Value value;
  };
  std::vector<Op> ops_;
};

class Registry {
 public:
  enum class Access { ReadOnly, ReadWrite };

  // Opens a root at its usual place (see above). Never fails: a missing file is an empty
  // root, an unreadable one is listed in problems().
  static Registry Open(Root root);
  // Opens the file of a root at an explicit place.
  static Registry OpenFile(const std::filesystem::path& file, Root root, Access access);

  const std::filesystem::path& file() const { return file_; }
  Root root() const { return root_; }
  bool writable() const { return access_ == Access::ReadWrite; }
  // What could not be read at the last Open, Reload or change, one line each, led by the
  // file name.
  const std::vector<std::string>& problems() const { return problems_; }
  // Where the last change kept a damaged original; empty when it did not need to.
  const std::filesystem::path& last_backup() const { return last_backup_; }

  bool KeyExists(std::string_view key) const;
  bool ValueExists(std::string_view key, std::string_view name) const;
  std::optional<ValueType> TypeOf(std::string_view key, std::string_view name) const;
  // Errors: the key or value is missing, or the value has another type.
  Result<std::string> ReadString(std::string_view key, std::string_view name) const;
  Result<int32_t> ReadInteger(std::string_view key, std::string_view name) const;
  Result<bool> ReadBool(std::string_view key, std::string_view name) const;  // nonzero
  // Names of the sub-keys and values of a key, in stored order; empty for a missing key.
  std::vector<std::string> KeyNames(std::string_view key) const;
  std::vector<std::string> ValueNames(std::string_view key) const;
  const Key& tree() const { return tree_; }

  // Applies the changes to the file (see above) and refreshes the snapshot from the result.
  // On error the file is left as it was.
  Status Apply(const Changes& changes);
  Status CreateKey(std::string_view key);
  Status WriteString(std::string_view key, std::string_view name, std::string_view value);
  Status WriteInteger(std::string_view key, std::string_view name, int32_t value);
  Status WriteBool(std::string_view key, std::string_view name, bool value);
  Status DeleteValue(std::string_view key, std::string_view name);
  Status DeleteKey(std::string_view key);

  // Reads the file again.
  void Reload();

 private:
  Registry(std::filesystem::path file, Root root, Access access)
      : file_(std::move(file)), root_(root), access_(access) {}

  std::filesystem::path file_;
  Root root_;
  Access access_;
  Key tree_;
  std::vector<std::string> problems_;
  std::filesystem::path last_backup_;
};

}  // namespace tavel::registry
