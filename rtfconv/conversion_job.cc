/*
 * Helpers and the file-level driver for converting one RTF file: naming the output and the working
 * copy, a quick check that a file is RTF, loading the font table, and ConvertFile. ConvertFile
 * copies the source through PrepareRTF into a working copy beside it, falling back to the source
 * with a note when any step of that fails. It then converts into an OutputFile, which is committed
 * only after the report passes the brace check and the nothing-converted check. The returned
 * messages list those notes first, then the converter's own messages.
 */
#include "rtfconv/conversion_job.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>

#include "rtfconv/rtf_stream.h"
#include "tavel/files.h"

namespace tavel::rtf {

namespace fs = std::filesystem;

// The prefix goes before the file name, in the same folder: "x/doc.rtf" with prefix "t_" gives
// "x/t_doc.rtf".
fs::path TargetPathFor(const fs::path& source, std::string_view prefix) {
  return source.parent_path() / (std::string(prefix) + source.filename().string());
}

fs::path WorkingCopyPathFor(const fs::path& source) {
  fs::path working = source;
  // "doc.rtf" becomes "doc.~".
  working.replace_extension(".~");
  return working;
}

bool IsEditorDocument(const fs::path& path) {
  const std::string extension = path.extension().string();
  // Only these two spellings match; ".Qrt", for example, does not.
  return extension == ".qrt" || extension == ".QRT";
}

Result<std::string> LoadFontTableFromFile(const fs::path& source, FontGrid& grid,
                                          const FontClassifier& classifier,
                                          std::string_view target_tag) {
  FileSource file;
  if (!file.Open(source)) return Error{"Cannot load Font Table from : " + source.string()};
  auto status = LoadFontTable(file, grid, classifier, target_tag);
  // The same message is returned whether opening the file or reading the table failed.
  if (!status) return Error{"Cannot load Font Table from : " + source.string()};
  return status;
}

Status CheckRtfDocument(const fs::path& source) {
  std::error_code ec;
  // ec is ignored, so a failed status query falls through to the open below.
  if (fs::is_directory(source, ec)) return Error{source.string() + ": " + SystemErrorText(EISDIR)};
  std::ifstream in(source, std::ios::binary);
  if (!in) return Error{source.string() + ": " + SystemErrorText(errno)};
  char head[256];
  in.read(head, sizeof(head));
  // gcount() limits the view to the bytes actually read, which is fewer than 256 for a short file.
  const std::string_view start(head, static_cast<size_t>(in.gcount()));
  // Only the first 256 bytes are examined, so "{\rtf" must appear after at most that much leading
  // whitespace.
  const size_t first = start.find_first_not_of(" \t\r\n");
  // An empty file gets its own message, before the test for a missing "{\rtf".
  if (start.empty()) return Error{source.string() + ": not an RTF document (empty file)"};
  if (first == std::string_view::npos || !start.substr(first).starts_with("{\\rtf")) {
    return Error{source.string() + ": not an RTF document (it does not start with {\\rtf)"};
  }
  return Ok();
}

namespace {

// The converted document streams into the output target, which replaces the target file
// only once the conversion is complete.
class OutputFileSink final : public ByteSink {
 public:
  explicit OutputFileSink(OutputFile& file) : file_(&file) {}
  Status Write(std::string_view bytes) override { return file_->Write(bytes); }

 private:
  OutputFile* file_;
};

}  // namespace

Result<ConversionReport> ConvertFile(const fs::path& source, const fs::path& target,
                                     FontGrid& grid, const FontClassifier& classifier,
                                     const FileConversionOptions& options) {
  std::error_code ec;
  const std::string in_use = "Cannot write to " + target.string() + ". The file may be in use";
  // With ec, equivalent() returns false when the target does not exist yet, so a new target
  // passes. A directory, or the source file itself, is refused.
  if (fs::is_directory(target, ec) || fs::equivalent(source, target, ec)) return Error{in_use};

  std::vector<std::string> notes;
  // PrepareRTF: the working copy. When it cannot be made the source itself is read.
  fs::path working = WorkingCopyPathFor(source);
  std::optional<ScratchFile> working_copy;
  // When the source already is the ".~" file, it is read directly instead of being removed and
  // copied onto itself.
  if (fs::equivalent(source, working, ec)) {
    working = source;
  } else {
    // A leftover working copy is removed first, because the exclusive create below fails when the
    // name already exists.
    fs::remove(working, ec);
    FileSource in;
    FileSink copy;
    if (!in.Open(source)) {
      notes.push_back(source.string() + ": PrepareRTF Cannot Open");
      working = source;
    } else if (working_copy.emplace(working); !copy.Create(working, /*exclusive=*/true)) {
      // Created exclusively: never written through a link planted under its name.
      notes.push_back(working.string() + ": Cannot Open");
      working = source;
    } else {
      // A failed read or a failed close both send the conversion back to the source.
      Status prepared = PrepareRTF(in, copy);
      Status closed = copy.Close();
      if (!prepared || !closed) {
        notes.push_back(source.string() + ": PrepareRTF Read Failed");
        working = source;
      }
    }
  }

  FileSource in;
  if (!in.Open(working)) return Error{"ConvertDocContent: Cannot open " + source.string()};
  auto out = OutputFile::Open(target);
  // The error names the target through OutputFile's own message.
  if (!out) return Error{"ConvertDocContent: Cannot open " + out.error().message};
  OutputFileSink sink(*out);

  ConversionOptions document_options;
  document_options.target_tag = options.target_tag;
  document_options.check_braces = false;  // checked below, with the caller's words
  // The total is the size of the file actually read, which is either the working copy or the
  // source.
  const uint64_t total = in.size();
  if (options.progress) {
    // Each progress count is passed on together with that total.
    document_options.progress = [&](uint64_t done) { options.progress(done, total); };
  }
  auto report = ConvertDocument(in, sink, grid, classifier, document_options);
  if (!report) return report.error();
  // Unbalanced braces fail the conversion unless the target is an editor document. The caller's
  // describe_unbalanced wording is used when it is provided.
  if (report->brace_count != 0 && !IsEditorDocument(target)) {
    return Error{options.describe_unbalanced ? options.describe_unbalanced(report->brace_count)
                                             : UnbalancedBracesMessage(report->brace_count)};
  }
  // A document in which nothing was converted fails here, and the target is not replaced.
  if (report->converted_runs == 0) return Error{std::string(kNothingConvertedMessage)};
  // Only this commit replaces the target; every earlier return leaves it untouched.
  if (auto committed = out->Commit(); !committed) return committed.error();
  // The working-copy notes are placed ahead of the converter's messages.
  notes.insert(notes.end(), report->messages.begin(), report->messages.end());
  report->messages = std::move(notes);
  return report;
}

}  // namespace tavel::rtf
