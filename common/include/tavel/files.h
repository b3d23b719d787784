// Whole-file reading, and writing that never loses the user's file.
//
// Every program writes its output through OutputFile, which decides by what the target is:
//   "-"                             standard output
//   character/block device, FIFO    written directly: no temporary file, no rename
//   socket                          connected to and written directly
//   symbolic link                   the file it finally names is replaced; the link stays
//   directory                       refused
//   regular file or a new name      a new, exclusively created temporary file in the same
//                                   folder, flushed to disk, then renamed over the target
// A temporary file is removed when the write fails, when the OutputFile is dropped without
// Commit, and when the process is ended by SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel {

Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemErrorText(int error_number);

class OutputFile {
 public:
  enum class Kind { kStandardOutput, kStream, kFile };

  // Errors read "PATH: reason", the reason being the system's text.
  static Result<OutputFile> Open(const std::filesystem::path& target);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  ~OutputFile();  // without Commit: the target is left as it was

  Status Write(std::string_view bytes);
  // Makes the written bytes the target's content. Nothing can be written afterwards.
  Status Commit();
  // Drops what was written; a regular target keeps its old content.
  void Abandon();

  Kind kind() const;
  // The file that is replaced: the end of a chain of symbolic links.
  const std::filesystem::path& finalPath() const;
  // While open, the temporary file being written (kFile only).
  const std::filesystem::path& temporaryPath() const;

 private:
  struct State;
  explicit OutputFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A file the program makes for its own use (a working copy): removed when this goes out of
// scope and when SIGINT, SIGTERM or SIGHUP ends the program. Made before the file is
// created, so that no moment is left in which the file would stay behind.
class ScratchFile {
 public:
  explicit ScratchFile(std::filesystem::path path);
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int slot_;
};

// The whole of `content` to `target` through OutputFile ("-" is standard output).
Status WriteOutput(const std::filesystem::path& target, std::string_view content);

// The same for the suite's own files, where "-" is just a file name.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace tavel
