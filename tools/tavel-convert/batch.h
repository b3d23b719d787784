// Many files in one run: which files the command line names, and converting them on all
// cores, each worker with converters of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel/converter/file_converter.h"

namespace tavel::cli {

struct Job {
  std::filesystem::path source;
  // Where the result goes: a path, "-" for standard output, empty to replace the source.
  std::filesystem::path target;
};

struct Outcome {
  enum class Kind { kConverted, kSkipped, kFailed } kind = Kind::kFailed;
  std::vector<std::string> messages;  // why it was skipped or failed; notes of a conversion
  Unconverted unconverted;
  bool refusedUnconverted = false;  // failed only because of unconvertible characters (--strict)
};

// The files of the sources: files as given, the files of folders (their whole tree with
// `recursive`). With `outDir`, each target is the file's place under outDir (a folder's
// files keep their path below that folder); otherwise the file is converted in place.
// Sources that cannot be taken are returned as skipped outcomes beside their job.
struct Collected {
  std::vector<Job> jobs;
  std::vector<std::pair<std::string, Outcome>> refused;  // source as given, why
};
Collected CollectJobs(const std::vector<std::string>& sources, bool recursive,
                      const std::filesystem::path& outDir);

// Runs every job on `threads` workers; `convert` is called with the worker's own converter.
// `progress` (may be empty) is called from the calling thread with jobs done and total while
// the run goes on, and once at the end.
using ConvertOne = std::function<Outcome(const Job&, TextFileConverter&)>;
std::vector<Outcome> RunJobs(const std::vector<Job>& jobs, unsigned threads,
                             const std::filesystem::path& home, const ConvertOne& convert,
                             const std::function<void(uint64_t done, uint64_t total)>& progress);

}  // namespace tavel::cli
