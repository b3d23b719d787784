#include "tools/tavel-convert/cli.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "panel/converter/detect.h"
#include "panel/converter/encodings.h"
#include "panel/converter/file_converter.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace tavel::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "Usage: tavel-convert --detect FILE...\n"
    "       tavel-convert [--from ENC|auto] --to ENC [--keep-html] [--utf8] [--in-place] SOURCE [TARGET]\n"
    "       tavel-convert --list\n"
    "\n"
    "Converts a Tamil text file from one encoding to another through the encoding matrices\n"
    "of the Tavel home folder. Without TARGET the result goes to standard output.\n"
    "\n"
    "  --detect       print the detected encoding of each FILE (identifier and name)\n"
    "  --from ENC     the source's encoding; \"auto\" (the default) detects it\n"
    "  --to ENC       the encoding to convert to\n"
    "  --keep-html    leave HTML tags and everything inside them unchanged\n"
    "  --utf8         write a Unicode target as UTF-8 (no byte-order mark, LF line ends)\n"
    "                 instead of UTF-16 with a byte-order mark and CR LF line ends\n"
    "  --in-place     replace SOURCE with the result (only once it is complete)\n"
    "  --list         list the encodings that ENC can name\n"
    "\n"
    "ENC is an encoding identifier (49200 romanised, 49201 Tavel, 49202 TSCII 1.7, 49203 TAB,\n"
    "49205 Quorel 6, 49206 Unicode, 49215 TSCII 1.6, 49216 Lippi, 49217 Kanian), its short\n"
    "name (Tavel, TSCII, TSCII 1.6, TAB, Quorel 6, Unicode, Lippi, Kanian, Romanised), or the\n"
    "encoding name or file name of any matrix in the home folder.\n"
    "A Unicode source may be UTF-16 or UTF-8. 8-bit text that was saved as the Windows-1252\n"
    "characters of its bytes is recognised and read back as those bytes.\n"
    "\n"
    "Exit status: 0 done, 1 conversion or detection failed, 2 bad usage.\n";

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Encoding {
  std::string matrix;  // a matrix path, or a bare file name looked up by the converter
  std::string label;   // for messages
};

std::optional<Encoding> FromIdentifier(uint16_t identifier) {
  const EncodingInfo* info = FindEncoding(identifier);
  if (!info || info->matrixFile.empty()) return std::nullopt;
  return Encoding{std::string(info->matrixFile),
                  std::string(info->statusName) + " (" + std::to_string(identifier) + ")"};
}

// A name as the user may type it: case and the underscore of matrix names ("Unicode_Tamil")
// do not count.
std::string NameKey(std::string_view s) {
  std::string key = Lower(s);
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

std::optional<Encoding> Resolve(std::string_view text, const EncodingList& list) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    if (text.size() > 5) return std::nullopt;
    return FromIdentifier(static_cast<uint16_t>(std::stoul(std::string(text))));
  }
  const std::string wanted = Lower(text);
  // The table's own spelling of the romanised name is kept; the usual one works as well.
  if (wanted == "romanised" || wanted == "romanized") return FromIdentifier(kRomanised);
  for (const EncodingInfo& e : AllEncodings()) {
    if (!e.statusName.empty() && Lower(e.statusName) == wanted) return FromIdentifier(e.identifier);
  }
  for (const EncodingEntry& e : list.entries()) {
    const std::string file = Lower(e.path.filename().string()), stem = Lower(e.path.stem().string());
    if (NameKey(e.name) == NameKey(text) || file == wanted || stem == wanted) {
      return Encoding{e.path.string(), e.name};
    }
  }
  return std::nullopt;
}

const char* FormNote(TextForm form) {
  switch (form) {
    case TextForm::kUtf16: return " (UTF-16)";
    case TextForm::kUtf8: return " (UTF-8)";
    case TextForm::kCp1252Utf8: return " (Windows-1252 characters in UTF-8)";
    case TextForm::kBytes: break;
  }
  return "";
}

std::string NameOf(uint16_t identifier) {
  const EncodingInfo* info = FindEncoding(identifier);
  return info ? std::string(info->statusName) : "NA";
}

int Detect(std::span<const std::string> files, std::FILE* out, std::FILE* err) {
  int status = 0;
  for (const std::string& file : files) {
    auto found = InspectFile(file);
    if (!found) {
      std::fprintf(err, "tavel-convert: %s\n", found.error().message.c_str());
      status = 1;
      continue;
    }
    std::fprintf(out, "%s: %u %s%s\n", file.c_str(), found->identifier, NameOf(found->identifier).c_str(),
                 FormNote(found->form));
  }
  return status;
}

int List(const fs::path& home, const EncodingList& list, std::FILE* out) {
  std::fprintf(out, "Identifiers:\n");
  for (const EncodingInfo& e : AllEncodings()) {
    if (e.identifier < kTargetTavel) {
      std::fprintf(out, "  %u  %-10s %s\n", e.identifier, std::string(e.statusName).c_str(),
                   std::string(e.matrixFile).c_str());
    }
  }
  std::fprintf(out, "Matrices in %s:\n", home.c_str());
  for (const EncodingEntry& e : list.entries()) {
    std::fprintf(out, "  %-24s %s\n", e.path.filename().c_str(), e.name.c_str());
  }
  return 0;
}

// A bar on standard error for long conversions, when a person is watching.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* err) : err_(err) {}
  void operator()(uint64_t done, uint64_t total) {
    if (total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent / 4;
    std::fprintf(err_, "\r[%.*s%*s] %3d%%", filled, "#########################", 25 - filled, "", percent);
    if (done >= total) std::fputc('\n', err_);
    std::fflush(err_);
  }

 private:
  std::FILE* err_;
  int last_ = -1;
};

bool ShowProgress(std::FILE* err, const fs::path& source) {
  constexpr uintmax_t kLargeFile = 4u << 20;
  std::error_code ec;
  const uintmax_t size = fs::file_size(source, ec);
#if defined(__unix__)
  return !ec && size > kLargeFile && isatty(fileno(err));
#else
  (void)err;
  return false;
#endif
}

int Usage(std::FILE* err, const std::string& problem) {
  std::fprintf(err, "tavel-convert: %s\nTry 'tavel-convert --help'.\n", problem.c_str());
  return 2;
}

}  // namespace

int RunTavelConvert(std::span<const std::string> args, const fs::path& home, std::FILE* out, std::FILE* err) {
  std::optional<std::string> from, to;
  bool detect = false, keepHtml = false, utf8 = false, inPlace = false, list = false;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage.data(), out);
      return 0;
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
    } else if (a == "--keep-html") {
      keepHtml = true;
    } else if (a == "--utf8") {
      utf8 = true;
    } else if (a == "--in-place") {
      inPlace = true;
    } else {
      return Usage(err, "unknown option " + a);
    }
  }

  const EncodingList encodings = EncodingList::Build(home);
  if (list) return List(home, encodings, out);
  if (detect) {
    if (from || to || inPlace) return Usage(err, "--detect takes only files");
    if (files.empty()) return Usage(err, "--detect needs at least one file");
    return Detect(files, out, err);
  }
  if (!to) return Usage(err, "--to is required");
  if (files.empty()) return Usage(err, "no source file given");
  if (files.size() > 2) return Usage(err, "too many files");
  if (inPlace && files.size() == 2) return Usage(err, "--in-place takes no target file");
  const fs::path source = files[0];

  auto target = Resolve(*to, encodings);
  if (!target) return Usage(err, "unknown encoding '" + *to + "' (see --list)");
  std::optional<Encoding> origin;
  if (!from || Lower(*from) == "auto") {
    auto found = InspectFile(source);
    if (!found) {
      std::fprintf(err, "tavel-convert: %s\n", found.error().message.c_str());
      return 1;
    }
    origin = FromIdentifier(found->identifier);
    if (!origin) {
      std::fprintf(err, "tavel-convert: %s\n", std::string(kUndetectedEncodingMessage).c_str());
      return 1;
    }
    std::fprintf(err, "tavel-convert: %s: source encoding detected as %s%s\n", source.c_str(),
                 origin->label.c_str(), FormNote(found->form));
  } else {
    origin = Resolve(*from, encodings);
    if (!origin) return Usage(err, "unknown encoding '" + *from + "' (see --list)");
  }

  TextFileConverter converter(home);
  converter.sourceMatrix = origin->matrix;
  converter.targetMatrix = target->matrix;
  if (converter.ResolveMatrix(origin->matrix) == converter.ResolveMatrix(target->matrix)) {
    std::fprintf(err, "tavel-convert: %s\n", std::string(kSameEncodingMessage).c_str());
    return 1;
  }
  ConversionOptions options;
  options.keepTags = keepHtml;
  options.acceptUtf8Source = true;
  options.recogniseCp1252Utf8 = true;
  options.utf8Target = utf8;
  ProgressBar bar(err);
  if (ShowProgress(err, source)) options.progress = [&bar](uint64_t done, uint64_t total) { bar(done, total); };

  const ConversionResult result = files.size() == 2 ? converter.ConvertFile(source, files[1], options)
                                  : inPlace         ? converter.ConvertFile(source, "", options)
                                                    : converter.ConvertToStream(source, out, "standard output", options);
  for (const std::string& message : result.messages) std::fprintf(err, "tavel-convert: %s\n", message.c_str());
  return result.lastResult ? 0 : 1;
}

}  // namespace tavel::cli
