#include "rtfconv/conversion_job.h"

#include <random>
#include <system_error>

#include "rtfconv/rtf_stream.h"

namespace tavel::rtf {

namespace fs = std::filesystem;

fs::path TargetPathFor(const fs::path& source, std::string_view prefix) {
  return source.parent_path() / (std::string(prefix) + source.filename().string());
}

fs::path WorkingCopyPathFor(const fs::path& source) {
  fs::path working = source;
  working.replace_extension(".~");
  return working;
}

bool IsEditorDocument(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".qrt" || extension == ".QRT";
}

Result<std::string> LoadFontTableFromFile(const fs::path& source, FontGrid& grid,
                                          const FontClassifier& classifier,
                                          std::string_view target_tag) {
  FileSource file;
  if (!file.Open(source)) return Error{"Cannot load Font Table from : " + source.string()};
  auto status = LoadFontTable(file, grid, classifier, target_tag);
  if (!status) return Error{"Cannot load Font Table from : " + source.string()};
  return status;
}

namespace {

// Removes a file when it goes out of scope unless released.
class FileRemover {
 public:
  explicit FileRemover(fs::path path) : path_(std::move(path)) {}
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;
  ~FileRemover() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  void Release() { path_.clear(); }
  void Reset(fs::path path) { path_ = std::move(path); }

 private:
  fs::path path_;
};

// A new file beside `target` that no one else uses.
Result<fs::path> CreateTemporaryBeside(const fs::path& target, FileSink& sink) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + "." +
                                                  std::to_string(random() % 1000000) + ".part");
    if (sink.Create(temp, /*exclusive=*/true)) return temp;
    std::error_code ec;
    if (!fs::exists(temp, ec)) break;
  }
  return Error{"ConvertDocContent: Cannot open " + target.string()};
}

}  // namespace

Result<ConversionReport> ConvertFile(const fs::path& source, const fs::path& target,
                                     FontGrid& grid, const FontClassifier& classifier,
                                     const FileConversionOptions& options) {
  std::error_code ec;
  const std::string in_use = "Cannot write to " + target.string() + ". The file may be in use";
  if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) return Error{in_use};
  if (fs::equivalent(source, target, ec)) return Error{in_use};

  std::vector<std::string> notes;
  // PrepareRTF: the working copy. When it cannot be made the source itself is read.
  fs::path working = WorkingCopyPathFor(source);
  FileRemover remove_working(fs::path{});
  if (fs::equivalent(source, working, ec)) {
    working = source;
  } else {
    fs::remove(working, ec);
    FileSource in;
    FileSink copy;
    if (!in.Open(source)) {
      notes.push_back(source.string() + ": PrepareRTF Cannot Open");
      working = source;
    } else if (!copy.Create(working, /*exclusive=*/false)) {
      notes.push_back(working.string() + ": Cannot Open");
      working = source;
    } else {
      FileRemover cleanup(working);
      Status prepared = PrepareRTF(in, copy);
      Status closed = copy.Close();
      if (!prepared || !closed) {
        notes.push_back(source.string() + ": PrepareRTF Read Failed");
        working = source;
      } else {
        cleanup.Release();
      }
    }
    if (working != source) remove_working.Reset(working);
  }

  FileSource in;
  if (!in.Open(working)) return Error{"ConvertDocContent: Cannot open " + source.string()};
  FileSink out;
  auto temp = CreateTemporaryBeside(target, out);
  if (!temp) return temp.error();
  FileRemover remove_temp(*temp);

  ConversionOptions document_options;
  document_options.target_tag = options.target_tag;
  document_options.check_braces = !IsEditorDocument(target);
  const uint64_t total = in.size();
  if (options.progress) {
    document_options.progress = [&](uint64_t done) { options.progress(done, total); };
  }
  auto report = ConvertDocument(in, out, grid, classifier, document_options);
  if (!report) return report.error();
  if (auto closed = out.Close(); !closed) return closed.error();
  fs::rename(*temp, target, ec);
  if (ec) return Error{in_use};
  remove_temp.Release();
  notes.insert(notes.end(), report->messages.begin(), report->messages.end());
  report->messages = std::move(notes);
  return report;
}

}  // namespace tavel::rtf
