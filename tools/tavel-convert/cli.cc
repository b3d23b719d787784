/*
 * Implements the tavel-convert command: it parses the arguments, resolves encoding names to
 * matrices, and then lists encodings, detects files, or converts them. Resolve maps an identifier,
 * a short name, or a matrix's name, file name or stem to an Encoding, and Unavailable checks that
 * its matrix opens before any file is touched. ConvertJob is the single path for one file and
 * detects the source encoding when none was given. A lone source runs it on the calling thread,
 * while --in-place and --out-dir runs go through CollectJobs and RunJobs and end with a summary.
 */
#include "tools/tavel-convert/cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <optional>
#include <string_view>
#include <vector>

#include "matrix/encoding_table.h"
#include "panel/converter/detect.h"
#include "panel/converter/encodings.h"
#include "panel/converter/file_converter.h"
#include "tavel/files.h"
#include "tools/tavel-convert/batch.h"
#include "tavel/text.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace tavel::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "Usage: tavel-convert --detect FILE...\n"
    "       tavel-convert [--from ENC|auto] --to ENC [OPTION]... SOURCE [TARGET|-]\n"
    "       tavel-convert [--from ENC|auto] --to ENC [OPTION]... --in-place SOURCE...\n"
    "       tavel-convert [--from ENC|auto] --to ENC [OPTION]... --out-dir DIR SOURCE...\n"
    "       tavel-convert --list\n"
    "\n"
    "Converts Tamil text files from one encoding to another through the encoding matrices\n"
    "of the Tavel home folder. Without TARGET (or with -) the result goes to standard output.\n"
    "\n"
    "  --detect       print the detected encoding of each FILE (identifier and name)\n"
    "  --from ENC     the sources' encoding; \"auto\" (the default) detects it for each file\n"
    "  --to ENC       the encoding to convert to\n"
    "  --keep-html    leave HTML tags unchanged (a '<' followed by a letter, '/', '!' or '?'\n"
    "                 up to the next '>')\n"
    "  --utf16        write Unicode as UTF-16 little-endian with a byte-order mark and CR LF\n"
    "                 line ends (for Windows programs); the default is UTF-8 without a\n"
    "                 byte-order mark and with the source's line ends (--utf8)\n"
    "  --strict       write nothing for a file with characters the target cannot hold\n"
    "  --in-place     replace each SOURCE with its result (only once it is complete)\n"
    "  --out-dir DIR  write the results into DIR, keeping the folders below each SOURCE folder\n"
    "  --recursive    convert the files of SOURCE folders and all folders below them\n"
    "  --jobs N       convert N files at once (default: one per processor)\n"
    "  --list         list the encodings that ENC can name, and which are unavailable\n"
    "\n"
    "ENC is an encoding identifier (49200 romanised, 49201 Tavel, 49202 TSCII 1.7, 49203 TAB,\n"
    "49204 TAM, 49205 Quorel 6, 49206 Unicode, 49215 TSCII 1.6, 49216 Lippi, 49217 Kanian),\n"
    "its short name (Tavel, TSCII, TSCII 1.6, TAB, TAM, Quorel 6, Unicode, Lippi, Kanian,\n"
    "Romanised), or the encoding name or file name of any matrix in the home folder.\n"
    "Unicode sources may be UTF-8 or UTF-16 (either byte order, with or without a byte-order\n"
    "mark). 8-bit text that was saved as the Windows-1252 characters of its bytes is\n"
    "recognised and read back as those bytes. Characters the target has no form for are\n"
    "counted and reported with the place of the first; they come out as '?' (8-bit) or U+FFFD.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be converted, 2 bad usage, 3 some characters\n"
    "could not be converted (and nothing else failed).\n";

// These are the only exit codes returned; when both happen in one run, a failure outranks
// unconverted characters.
constexpr int kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitUnconverted = 3;

// An encoding as chosen on the command line. The id is set only when the encoding came from the
// built-in table; matrices found by name have none, so Unavailable adds no shipping note for them.
struct Encoding {
  std::string matrix;  // a matrix path, or a bare file name looked up by the converter
  std::string label;   // for messages
  std::optional<ConverterId> id;
};

// Gives nothing for an identifier the table lacks or one without a matrix file; the label puts the
// number after the status name, as in TSCII (49202).
std::optional<Encoding> FromIdentifier(ConverterId id) {
  const ConverterEncoding* info = FindConverterEncoding(id);
  if (!info || info->matrixFile.empty()) return std::nullopt;
  return Encoding{std::string(info->matrixFile),
                  std::string(info->statusName) + " (" + std::to_string(Number(id)) + ")", id};
}

// A name as the user may type it: case and the underscore of matrix names ("Unicode_Tamil")
// do not count.
std::string NameKey(std::string_view s) {
  // Example: both Unicode_Tamil and unicode tamil become unicode tamil.
  std::string key = LowerCase(s);
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

std::optional<Encoding> Resolve(std::string_view text, const EncodingList& list) {
  // All digits means an identifier. The five-digit cap keeps stoul in range, and a number the
  // table lacks still ends as nothing through FromIdentifier.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    if (text.size() > 5) return std::nullopt;
    return FromIdentifier(static_cast<ConverterId>(std::stoul(std::string(text))));
  }
  // The checks go in order: the table's status names, then each home-folder matrix. So TSCII
  // resolves to the built-in identifier even if a matrix carries that name, and extra matches
  // extra.mtx by its stem.
  const std::string wanted = LowerCase(text);
  // The table's own spelling of the romanised name is kept; the usual ones work as well.
  if (wanted == "romanised" || wanted == "romanized") return FromIdentifier(ConverterId::kRomanised);
  for (const ConverterEncoding& e : ConverterEncodings()) {
    if (!e.statusName.empty() && LowerCase(e.statusName) == wanted) return FromIdentifier(e.id);
  }
  for (const EncodingEntry& e : list.entries()) {
    // File name and stem are compared only without case, so underscores must match there, unlike
    // the encoding name, which goes through NameKey.
    const std::string file = LowerCase(e.path.filename().string()), stem = LowerCase(e.path.stem().string());
    if (NameKey(e.name) == NameKey(text) || file == wanted || stem == wanted) {
      return Encoding{e.path.string(), e.name, std::nullopt};
    }
  }
  return std::nullopt;
}

// Why an encoding's matrix cannot be used, or nothing when it can be read.
std::optional<std::string> Unavailable(const fs::path& home, const Encoding& e) {
  fs::path path = TextFileConverter(home).ResolveMatrix(e.matrix);
  if (!path.has_parent_path()) path = home / path;  // where it was looked for last
  // Opening is the whole check: a readable matrix passes without being parsed, and the handle is
  // closed on return.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (f) return std::nullopt;
  // Example: a missing Lippi matrix gives the home path of Lippi_Tamil.mtx with No such file or
  // directory, followed by the table's unshipped note.
  std::string why = path.string() + ": " + SystemErrorText(errno);
  if (e.id) {
    const ConverterEncoding* info = FindConverterEncoding(*e.id);
    if (info && !info->unshipped.empty()) why += "; " + std::string(info->unshipped);
  }
  return why;
}

// Suffix naming how the text was stored; plain bytes need none, so they, like any other value,
// give an empty string.
const char* FormNote(TextForm form) {
  switch (form) {
    case TextForm::kUtf16: return " (UTF-16)";
    case TextForm::kUtf16Be: return " (UTF-16 big-endian)";
    case TextForm::kUtf8: return " (UTF-8)";
    case TextForm::kCp1252Utf8: return " (Windows-1252 characters in UTF-8)";
    case TextForm::kBytes: break;
  }
  return "";
}

std::string NameOf(ConverterId id) {
  const ConverterEncoding* info = FindConverterEncoding(id);
  return info ? std::string(info->statusName) : "NA";
}

std::string AmbiguityMessage(const std::string& file, const Inspection& found) {
  return file + ": cannot tell " + NameOf(found.identifier) + " from " + NameOf(found.ambiguousWith) +
         "; give the encoding with --from " + NameOf(found.identifier) + " or --from " +
         NameOf(found.ambiguousWith);
}

// Every file is tried even after one fails, and any failure makes the status 1. An ambiguous file
// is warned about on err but still printed on out with the identifier detection chose.
int Detect(std::span<const std::string> files, std::FILE* out, std::FILE* err) {
  int status = kExitDone;
  for (const std::string& file : files) {
    auto found = InspectFile(file);
    if (!found) {
      std::fprintf(err, "tavel-convert: %s\n", found.error().message.c_str());
      status = kExitFailed;
      continue;
    }
    if (found->ambiguousWith != ConverterId::kNone) {
      std::fprintf(err, "tavel-convert: %s\n", AmbiguityMessage(file, *found).c_str());
    }
    std::fprintf(out, "%s: %u %s%s\n", file.c_str(), Number(found->identifier), NameOf(found->identifier).c_str(),
                 FormNote(found->form));
  }
  return status;
}

int List(const fs::path& home, const EncodingList& list, std::FILE* out) {
  std::fprintf(out, "Identifiers:\n");
  for (const ConverterEncoding& e : ConverterEncodings()) {
    // Only table entries with a matrix file and an identifier below kTargetTavel are listed.
    if (e.matrixFile.empty() || e.id >= ConverterId::kTargetTavel) continue;
    std::string name(e.statusName);
    if (e.id == ConverterId::kRomanised) name += " (Romanised)";
    std::fprintf(out, "  %u  %-22s %s", Number(e.id), name.c_str(), std::string(e.matrixFile).c_str());
    // Each listed encoding's matrix is tried, so one that cannot be opened is marked with the
    // reason from Unavailable.
    if (auto why = Unavailable(home, *FromIdentifier(e.id))) std::fprintf(out, "  unavailable: %s", why->c_str());
    std::fputc('\n', out);
  }
  std::fprintf(out, "Matrices in %s:\n", home.c_str());
  for (const EncodingEntry& e : list.entries()) {
    std::fprintf(out, "  %-24s %s\n", e.path.filename().c_str(), e.name.c_str());
  }
  return kExitDone;
}

// A bar on standard error for long runs, when a person is watching.
class ProgressBar {
 public:
  ProgressBar(std::FILE* err, const char* unit) : err_(err), unit_(unit) {}
  // Each call redraws one line in place, starting with a carriage return.
  void operator()(uint64_t done, uint64_t total) {
    // A zero total draws nothing, which also avoids dividing by zero.
    if (total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Redraws only when the whole percent changes, but the last call always draws; last_ starts at
    // -1 so the first call draws too.
    if (percent == last_ && done < total) return;
    last_ = percent;
    // Twenty-five cells, one per four percent: 37 done of 100 gives 37%, 9 filled cells and 16
    // blanks.
    const int filled = percent / 4;
    std::fprintf(err_, "\r[%.*s%*s] %3d%%", filled, "#########################", 25 - filled, "", percent);
    // Counts are printed only with a unit; the many-file run gives files, and the single-file run
    // leaves the unit empty.
    if (*unit_) std::fprintf(err_, " %llu/%llu %s", static_cast<unsigned long long>(done),
                             static_cast<unsigned long long>(total), unit_);
    if (done >= total) std::fputc('\n', err_);
    std::fflush(err_);
  }

 private:
  std::FILE* err_;
  const char* unit_;
  int last_ = -1;
};

// Off Unix this always answers false, so no bar is drawn there.
bool OnTerminal(std::FILE* err) {
#if defined(__unix__)
  return isatty(fileno(err));
#else
  (void)err;
  return false;
#endif
}

int Usage(std::FILE* err, const std::string& problem) {
  std::fprintf(err, "tavel-convert: %s\nTry 'tavel-convert --help'.\n", problem.c_str());
  return kExitUsage;
}

// The settings every file of a run shares, read by ConvertJob for each job.
struct Request {
  std::optional<Encoding> from;  // nothing: detect each file's
  Encoding to;
  ConversionOptions options;
  bool many = false;  // a run over many files reports in its summary
};

// One file: detection, then conversion; what happened, for the report.
Outcome ConvertJob(const Job& job, TextFileConverter& converter, const Request& request, const fs::path& home,
                   std::FILE* out, std::FILE* err) {
  // The outcome starts as kFailed, so each early return below is a failure carrying its message.
  Outcome o;
  std::optional<Encoding> origin = request.from;
  // Without --from each file is detected on its own, so one run can mix source encodings.
  if (!origin) {
    auto found = InspectFile(job.source);
    if (!found) {
      o.messages.push_back(found.error().message);
      return o;
    }
    if (found->ambiguousWith != ConverterId::kNone) {
      o.messages.push_back(AmbiguityMessage(job.source.string(), *found));
      return o;
    }
    origin = FromIdentifier(found->identifier);
    if (!origin) {
      o.messages.push_back(job.source.string() + ": " + std::string(kUndetectedEncodingMessage));
      return o;
    }
    // err is null in many-file runs, so the detection note appears only for a single file.
    if (err) {
      std::fprintf(err, "tavel-convert: %s: source encoding detected as %s%s\n", job.source.c_str(),
                   origin->label.c_str(), FormNote(found->form));
    }
    // An explicit --from was checked before the run; a detected encoding is checked here, per
    // file.
    if (auto why = Unavailable(home, *origin)) {
      o.messages.push_back(job.source.string() + ": detected as " + origin->label + ", which is unavailable: " + *why);
      return o;
    }
  }
  // The matrices are set on every job because a worker's converter is reused across its jobs,
  // whose detected sources may differ.
  converter.sourceMatrix = origin->matrix;
  converter.targetMatrix = request.to.matrix;
  // A target of - streams to out; anything else, including the empty target of --in-place, goes
  // through ConvertFile.
  const ConversionResult result = job.target == "-" ? converter.ConvertToStream(job.source, out, "standard output", request.options)
                                                    : converter.ConvertFile(job.source, job.target, request.options);
  o.messages = result.messages;
  o.unconverted = result.unconverted;
  if (result.lastResult) {
    o.kind = Outcome::Kind::kConverted;
  } else if (result.sameEncoding && request.many) {
    o.kind = Outcome::Kind::kSkipped;
    o.messages = {job.source.string() + ": already " + request.to.label + FormNote(result.sourceForm)};
  } else {
    // A failure that left unconverted characters counts as a --strict refusal, which the callers
    // turn into exit 3 instead of 1.
    o.refusedUnconverted = result.unconverted.count > 0;
  }
  return o;
}

}  // namespace

// Arguments are read in order: --help returns at once, so an unknown option placed before it wins,
// and -- makes every later argument a source.
int RunTavelConvert(std::span<const std::string> args, const fs::path& home, std::FILE* out, std::FILE* err) {
  std::optional<std::string> from, to, outDir, jobs;
  bool detect = false, keepHtml = false, utf16 = false, inPlace = false, list = false, strict = false,
       recursive = false;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so --to --strict makes --strict the
    // encoding; only a missing argument fails.
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    // Empty arguments, those not starting with a dash, and a lone - are sources.
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage.data(), out);
      return kExitDone;
    } else if (a == "--detect") {
      detect = true;
    } else if (a == "--list") {
      list = true;
    } else if (a == "--from") {
      if (!value(from)) return Usage(err, "--from needs an encoding");
    } else if (a.starts_with("--from=")) {
      from = a.substr(7);
    } else if (a == "--to") {
      if (!value(to)) return Usage(err, "--to needs an encoding");
    } else if (a.starts_with("--to=")) {
      to = a.substr(5);
    } else if (a == "--out-dir") {
      if (!value(outDir)) return Usage(err, "--out-dir needs a folder");
    } else if (a.starts_with("--out-dir=")) {
      outDir = a.substr(10);
    } else if (a == "--jobs") {
      if (!value(jobs)) return Usage(err, "--jobs needs a number");
    } else if (a.starts_with("--jobs=")) {
      jobs = a.substr(7);
    } else if (a == "--keep-html") {
      keepHtml = true;
    } else if (a == "--utf8") {
      utf16 = false;
    } else if (a == "--utf16") {
      utf16 = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--in-place") {
      inPlace = true;
    } else if (a == "--recursive" || a == "-r") {
      recursive = true;
    } else {
      return Usage(err, "unknown option " + a);
    }
  }

  // --list is checked first and ignores every other option, so --list --detect lists.
  const EncodingList encodings = EncodingList::Build(home);
  if (list) return List(home, encodings, out);
  if (detect) {
    // --recursive, --jobs, --strict, --keep-html and --utf16 pass this check and are ignored by
    // detection.
    if (from || to || inPlace || outDir) return Usage(err, "--detect takes only files");
    if (files.empty()) return Usage(err, "--detect needs at least one file");
    return Detect(files, out, err);
  }
  if (!to) return Usage(err, "--to is required");
  if (files.empty()) return Usage(err, "no source file given");
  if (inPlace && outDir) return Usage(err, "--in-place and --out-dir exclude each other");
  // Without --in-place or --out-dir only SOURCE and an optional TARGET are allowed, so at most two
  // files.
  const bool many = inPlace || outDir;
  if (!many && files.size() > 2) return Usage(err, "many sources need --in-place or --out-dir");
  if (!many && recursive) return Usage(err, "--recursive needs --in-place or --out-dir");
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (jobs) {
    const bool digits = std::all_of(jobs->begin(), jobs->end(), [](unsigned char c) { return std::isdigit(c); });
    // At most three digits keeps stoi in range. Zero is refused in any spelling, such as 000,
    // while 007 means 7.
    if (jobs->empty() || jobs->size() > 3 || !digits || std::stoi(*jobs) == 0)
      return Usage(err, "--jobs needs a number from 1 to 999");
    threads = static_cast<unsigned>(std::stoi(*jobs));
  }

  Request request;
  auto target = Resolve(*to, encodings);
  if (!target) return Usage(err, "unknown encoding '" + *to + "' (see --list)");
  request.to = *target;
  // auto, in any case, means detecting each file, the same as giving no --from.
  if (from && LowerCase(*from) != "auto") {
    request.from = Resolve(*from, encodings);
    if (!request.from) return Usage(err, "unknown encoding '" + *from + "' (see --list)");
  }
  // Both explicit encodings are checked before any file is touched; an unreadable matrix is a
  // failure (exit 1), not a usage error.
  for (const Encoding* e : {&request.to, request.from ? &*request.from : nullptr}) {
    if (!e) continue;
    if (auto why = Unavailable(home, *e)) {
      std::fprintf(err, "tavel-convert: %s is unavailable: %s\n", e->label.c_str(), why->c_str());
      return kExitFailed;
    }
  }
  request.options.keepTags = keepHtml;
  // Reading back 8-bit text saved as Windows-1252 characters is always on; no option turns it off.
  request.options.recogniseCp1252Utf8 = true;
  request.options.utf16Target = utf16;
  request.options.strict = strict;
  request.many = many;

  const bool terminal = OnTerminal(err);
  if (!many) {
    // One file, to a target or standard output.
    Job job{files[0], files.size() == 2 ? fs::path(files[1]) : fs::path("-")};
    ProgressBar bar(err, "");
    // 4 << 20 is 4 MiB: the bar appears only for larger sources, and only on a terminal.
    constexpr uintmax_t kLargeFile = 4u << 20;
    std::error_code ec;
    // file_size returns the all-ones value on error, which exceeds kLargeFile, so the !ec check
    // keeps an unreadable source from getting a bar.
    if (terminal && fs::file_size(job.source, ec) > kLargeFile && !ec) {
      request.options.progress = [&bar](uint64_t done, uint64_t total) { bar(done, total); };
    }
    TextFileConverter converter(home);
    const Outcome o = ConvertJob(job, converter, request, home, out, err);
    for (const std::string& message : o.messages) std::fprintf(err, "tavel-convert: %s\n", message.c_str());
    // Exit 3 when the file converted but left characters unconverted; a failure gives 3 only for a
    // --strict refusal, and 1 otherwise.
    if (o.kind == Outcome::Kind::kConverted) return o.unconverted.count > 0 ? kExitUnconverted : kExitDone;
    return o.refusedUnconverted ? kExitUnconverted : kExitFailed;
  }

  // outDir becomes each target's base, or the empty path that makes every target replace its
  // source.
  Collected collected = CollectJobs(files, recursive, outDir ? fs::path(*outDir) : fs::path());
  if (outDir) {
    std::error_code ec;
    // Folder errors are ignored here. made remembers the last folder created, so consecutive jobs
    // in one folder call create_directories once.
    fs::create_directories(*outDir, ec);
    fs::path made;
    for (const Job& job : collected.jobs) {
      if (job.target.parent_path() != made) fs::create_directories(made = job.target.parent_path(), ec);
    }
  }
  ProgressBar bar(err, "files");
  std::function<void(uint64_t, uint64_t)> progress;
  // Only a terminal gets the bar; otherwise progress stays empty and RunJobs puts the calling
  // thread to work.
  if (terminal) progress = [&bar](uint64_t done, uint64_t total) { bar(done, total); };
  const std::vector<Outcome> outcomes = RunJobs(
      collected.jobs, threads, home,
      [&request, &home](const Job& job, TextFileConverter& converter) {
        // Null streams keep the workers silent; every message goes into the Outcome and is printed
        // below from one thread.
        return ConvertJob(job, converter, request, home, nullptr, nullptr);
      },
      progress);

  // The report, in the order the files were named.
  uint64_t converted = 0, skipped = 0, failed = 0, unconverted = 0;
  bool otherFailure = false;
  // Counts each outcome and prints its messages; unconverted characters are added for every kind,
  // including files refused under --strict.
  auto report = [&](const Outcome& o) {
    unconverted += o.unconverted.count;
    switch (o.kind) {
      case Outcome::Kind::kConverted: ++converted; break;
      case Outcome::Kind::kSkipped: ++skipped; break;
      case Outcome::Kind::kFailed:
        ++failed;
        // otherFailure marks any failure that is not a --strict refusal.
        otherFailure = otherFailure || !o.refusedUnconverted;
        break;
    }
    const char* how = o.kind == Outcome::Kind::kSkipped ? "skipped: " : "";
    for (const std::string& message : o.messages) std::fprintf(err, "tavel-convert: %s%s\n", how, message.c_str());
  };
  // Sources refused while collecting are reported before all jobs, and the jobs follow in
  // collection order.
  for (const auto& [given, o] : collected.refused) report(o);
  for (const Outcome& o : outcomes) report(o);
  std::fprintf(err, "tavel-convert: %llu converted, %llu skipped, %llu failed; %llu %s could not be converted\n",
               static_cast<unsigned long long>(converted), static_cast<unsigned long long>(skipped),
               static_cast<unsigned long long>(failed), static_cast<unsigned long long>(unconverted),
               unconverted == 1 ? "character" : "characters");
  // A real failure outranks unconverted characters: one missing file plus one unconvertible
  // character still exits 1.
  if (otherFailure) return kExitFailed;
  return unconverted > 0 ? kExitUnconverted : kExitDone;
}

}  // namespace tavel::cli
