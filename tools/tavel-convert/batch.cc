/*
 * Expands command-line sources into conversion jobs and runs the jobs on several threads.
 * CollectJobs turns each source into jobs, either a lone file or every regular file below a folder
 * in sorted order, and sets aside the sources it cannot take. RunJobs hands job indices out
 * through an atomic counter to workers that each own a TextFileConverter. It stores each Outcome
 * at its job's index, so results keep the collection order whichever thread ran them.
 */
#include "tools/tavel-convert/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavel::cli {
namespace {

namespace fs = std::filesystem;

Outcome Skipped(std::string why) {
  Outcome o;
  o.kind = Outcome::Kind::kSkipped;
  o.messages.push_back(std::move(why));
  return o;
}

// An empty outDir gives an empty target, which the Job type reads as replacing the source.
fs::path TargetFor(const fs::path& relative, const fs::path& outDir) {
  return outDir.empty() ? fs::path() : outDir / relative;
}

}  // namespace

Collected CollectJobs(const std::vector<std::string>& sources, bool recursive, const fs::path& outDir) {
  Collected c;
  for (const std::string& given : sources) {
    const fs::path source = given;
    std::error_code ec;
    const fs::file_status status = fs::status(source, ec);
    // A source whose status cannot be read keeps the default kind kFailed, so it counts as a
    // failure, not a skip.
    if (ec) {
      Outcome o;
      o.messages.push_back(given + ": " + ec.message());
      c.refused.emplace_back(given, std::move(o));
      continue;
    }
    if (fs::is_regular_file(status)) {
      c.jobs.push_back({source, TargetFor(source.filename(), outDir)});
      continue;
    }
    if (!fs::is_directory(status)) {
      c.refused.emplace_back(given, Skipped(given + ": not a regular file"));
      continue;
    }
    if (!recursive) {
      c.refused.emplace_back(given, Skipped(given + ": is a folder (convert its files with --recursive)"));
      continue;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      // Links are not followed into other folders; a link to a file is converted like it.
      if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // A walk error ends the walk and is reported, yet the files found before it still become jobs.
    if (ec) {
      Outcome o;
      o.messages.push_back(given + ": " + ec.message());
      c.refused.emplace_back(given, std::move(o));
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) c.jobs.push_back({file, TargetFor(file.lexically_relative(source), outDir)});
  }
  return c;
}

std::vector<Outcome> RunJobs(const std::vector<Job>& jobs, unsigned threads, const fs::path& home,
                             const ConvertOne& convert,
                             const std::function<void(uint64_t, uint64_t)>& progress) {
  std::vector<Outcome> outcomes(jobs.size());
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  auto work = [&] {
    TextFileConverter converter(home);
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      outcomes[i] = convert(jobs[i], converter);
      // Only the worker finishing the last job notifies. It holds the mutex so the notice cannot
      // slip between the waiter's check and its wait.
      if (done.fetch_add(1) + 1 == jobs.size()) {
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  };
  // Clamped to 1..jobs.size(): 8 threads for 3 jobs gives 3, and no jobs gives 1.
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
  std::vector<std::thread> workers;
  // With progress every thread is spawned and the caller only watches; otherwise one fewer is
  // spawned and the caller works as the last thread.
  for (unsigned t = progress ? 0 : 1; t < threads; ++t) workers.emplace_back(work);
  if (progress) {
    // The calling thread draws the bar while the workers convert.
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load() == jobs.size(); })) {
      progress(done.load(), jobs.size());
    }
  } else {
    work();
  }
  for (std::thread& t : workers) t.join();
  if (progress) progress(jobs.size(), jobs.size());
  return outcomes;
}

}  // namespace tavel::cli
