// rtfshift --to tscii|tab|unicode|quorel6 [--overwrite] [--save-font-list] [--config FILE] FILE...
// Converts each document beside itself, with the target's prefix in front of its name.
// Without any option it opens the converter window (with the document given, if any).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "rtfconv/adapters/fontconfig_fonts.h"
#include "rtfconv/converter_session.h"
#include "rtfconv/conversion_job.h"
#include "rtfconv/converter_settings.h"
#include "rtfconv/font_grid.h"
#include "rtfconv/glyph_records.h"
#include "rtfconv/ui/tform1.h"
#include "tavel/cp1252.h"
#include "tavel/files.h"
#include "ui/window_program.h"

#include <QLineEdit>

namespace fs = std::filesystem;
using namespace tavel::rtf;

namespace {

// Printed by --help, and after every command-line error that exits with status 2.
constexpr char kUsage[] =
    "usage: rtfshift --to tscii|tab|unicode|quorel6 [--overwrite] [--save-font-list]\n"
    "                [--config FILE] FILE...\n";

// The --to names and the target tags they stand for.
constexpr std::pair<std::string_view, std::string_view> kTargetNames[] = {
    {"tscii", "TS17"}, {"tab", "TAB1"}, {"unicode", "U_TA"}, {"quorel6", "QOR6"}};

// An unset variable gives an empty string, so callers treat unset and empty alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The user's data folder: USER_HOME as the control panel sets it, else the XDG data folder.
fs::path UserFolder() {
  // USER_HOME is used as it stands. XDG_DATA_HOME gets "tavel" appended. If HOME is unset too, the
  // result is the relative path ".local/share/tavel", under the current folder.
  if (std::string home = Env("USER_HOME"); !home.empty()) return home;
  if (std::string data = Env("XDG_DATA_HOME"); !data.empty()) return fs::path(data) / "tavel";
  return fs::path(Env("HOME")) / ".local" / "share" / "tavel";
}

fs::path SuiteFolder() {
  // TAVEL_HOME, when set and non-empty, overrides the folder built in at compile time.
  if (std::string home = Env("TAVEL_HOME"); !home.empty()) return home;
  return TAVEL_INSTALLED_HOME;
}

// Maps a --to name to its tag, then looks the target up by that tag. An unknown name returns
// nullptr, which main reports with exit status 2.
const ConversionTarget* TargetByName(std::string_view name) {
  for (const auto& [option, tag] : kTargetNames) {
    if (option == name) return FindTargetByTag(tag);
  }
  return nullptr;
}

fs::path DefaultConfig() { return UserFolder() / kSettingsFileName; }

// Prints one line per target with its caption and an example. For a target whose prefix is P, the
// example reads "doc.rtf -> Pdoc.rtf".
void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::puts(
      "\nConverts each RTF document font by font and writes the result beside it, named\n"
      "with the target's prefix in front of the document's name:");
  for (const auto& [option, tag] : kTargetNames) {
    const ConversionTarget* target = FindTargetByTag(tag);
    std::printf("  --to %-8s %-10s doc.rtf -> %sdoc.rtf\n", std::string(option).c_str(),
                std::string(target->caption).c_str(), std::string(target->prefix).c_str());
  }
  std::printf(
      "An existing converted file is replaced only with --overwrite.\n"
      "\n"
      "  --config FILE     the font list and settings (default %s)\n"
      "  --save-font-list  records the documents' fonts in that file\n"
      "\n"
      "Exit status: 0 when every document was converted, 1 when one failed (not an RTF\n"
      "document, damaged, unreadable, target not writable), 2 for a wrong command line.\n",
      DefaultConfig().c_str());
}

// What is wrong with a document whose braces do not balance, in words.
std::string DescribeUnbalanced(int64_t open_groups) {
  // A positive count means groups still open at the end of the file. A negative count means extra
  // closing braces. For example, 2 gives "(2 groups are not closed)", and -1 gives "(1 closing
  // brace has no opening brace)".
  if (open_groups > 0) {
    return "damaged document: unbalanced braces at the end of the file (" +
           std::to_string(open_groups) + (open_groups == 1 ? " group is" : " groups are") +
           " not closed)";
  }
  return "damaged document: unbalanced braces (" + std::to_string(-open_groups) +
         " closing " + (open_groups == -1 ? "brace has" : "braces have") +
         " no opening brace)";
}

// Font names and encodings are raw document bytes. They are read as CP-1252 and printed as UTF-8.
std::string Shown(std::string_view bytes) { return tavel::BytesToCp1252Utf8(bytes); }

void PrintGrid(const FontGrid& grid) {
  std::printf("  %-5s %-32s %-5s %-32s %s\n", "FID", "Doc Font", "Enc", "Subst Font", "Cnv?");
  for (const FontRow& row : grid.rows()) {
    std::printf("  %-5d %-32s %-5s %-32s %s\n", row.fid, Shown(row.doc_font).c_str(),
                Shown(row.enc).c_str(), Shown(row.subst_font).c_str(), row.cnv.c_str());
  }
}

// The converter window, with `document` chosen when one is given.
int RunWindow(int argc, char** argv, const char* document) {
  // The window program gets its name, the converter title read as Latin-1, and the rich-text
  // converter's settings kind.
  tavel::ui::WindowProgram program(
      argc, argv, {"rtfshift", QString::fromLatin1(kConverterTitle.data(), static_cast<qsizetype>(kConverterTitle.size())),
                   tavel::SettingsCopy::RichTextConverter});
  TForm1 form(program);
  if (document != nullptr) {
    // Puts the document name in the edFileName field, then runs the form's edFileNameEnter
    // handler, so the window takes the name just as it takes one from that field.
    form.findChild<QLineEdit*>("edFileName")->setText(QString::fromLocal8Bit(document));
    form.edFileNameEnter();
  }
  form.show();
  return program.Run();
}

}  // namespace

int main(int argc, char** argv) {
  // Window mode needs either no arguments or exactly one that does not start with "-". So
  // "rtfshift doc.rtf" opens the window, while "rtfshift --to tscii doc.rtf" converts.
  if (argc == 1 || (argc == 2 && !std::string_view(argv[1]).starts_with("-"))) {
    return RunWindow(argc, argv, argc == 2 ? argv[1] : nullptr);
  }
  const ConversionTarget* target = nullptr;
  bool overwrite = false;
  bool save_font_list = false;
  fs::path config;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A --to or --config with nothing after it fails this test. It then falls to the "--" branch
    // below and is reported as an unknown option, with status 2.
    if (arg == "--to" && i + 1 < argc) {
      target = TargetByName(argv[++i]);
      if (target == nullptr) {
        std::fprintf(stderr, "rtfshift: unknown target \"%s\"\n%s", argv[i], kUsage);
        return 2;
      }
    } else if (arg == "--overwrite") {
      overwrite = true;
    } else if (arg == "--save-font-list") {
      save_font_list = true;
    } else if (arg == "--config" && i + 1 < argc) {
      config = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "rtfshift: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else {
      // Any other argument is taken as a file name, including single-dash ones other than -h.
      files.emplace_back(arg);
    }
  }
  if (target == nullptr || files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Without --config, EnsureSettingsFile looks at the user and suite folders. The path it returns
  // is used, and if it returns none, the default path in the user folder is used.
  if (config.empty()) {
    auto placed = EnsureSettingsFile(UserFolder(), SuiteFolder());
    config = placed ? *placed : DefaultConfig();
  } else if (std::error_code ec; !fs::exists(config, ec)) {
    // Saving the font list may start a new file; anything else would run on defaults the
    // user did not ask for.
    if (!save_font_list) {
      std::fprintf(stderr, "rtfshift: config file not found: %s\n", config.c_str());
      return 2;
    }
    std::fprintf(stderr, "rtfshift: config file not found: %s; it is made with the font list\n",
                 config.c_str());
  } else if (fs::is_directory(config, ec)) {
    std::fprintf(stderr, "rtfshift: %s: %s\n", config.c_str(), tavel::SystemErrorText(EISDIR).c_str());
    return 2;
  }
  LoadedSettings loaded = LoadConverterSettings(config);
  // The settings loaded without error but not from the file, even though the file exists. The file
  // is read again only to get a reason. If that read fails, its error message takes the place of
  // the path; if it succeeds, the path is printed.
  if (std::error_code ec; !loaded.from_file && fs::exists(config, ec)) {
    const auto unreadable = tavel::ReadWholeFile(config);
    std::fprintf(stderr, "rtfshift: cannot read config file %s\n",
                 unreadable ? config.c_str() : unreadable.error().message.c_str());
    return 2;
  }
  // One classifier, built from the loaded settings and the installed fonts, serves every document.
  FontconfigInstalledFonts installed;
  FontClassifier classifier(loaded.settings, installed);

  // Each failing document adds to this count and the loop moves on, so one bad file does not stop
  // the rest. Any failure makes the exit status 1.
  int failures = 0;
  for (const fs::path& source : files) {
    const fs::path target_path = TargetPathFor(source, target->prefix);
    std::printf("%s\n", source.c_str());
    // The file is checked as RTF before its font table is read, so files that are not RTF fail
    // with their own message.
    if (auto rtf = CheckRtfDocument(source); !rtf) {
      std::fprintf(stderr, "rtfshift: %s\n", rtf.error().message.c_str());
      ++failures;
      continue;
    }
    FontGrid grid;
    auto status = LoadFontTableFromFile(source, grid, classifier, target->tag);
    if (!status) {
      std::fprintf(stderr, "rtfshift: %s\n", status.error().message.c_str());
      ++failures;
      continue;
    }
    std::printf("  %s\n", status->c_str());
    PrintGrid(grid);
    // Fonts build up in loaded.settings across documents, and the whole config is rewritten after
    // each one. A failed save counts as a failure, but the document is still converted.
    if (save_font_list) {
      const int added = grid.SaveFontList(loaded.settings, target->tag);
      if (auto saved = SaveConverterSettings(config, loaded.settings); !saved) {
        std::fprintf(stderr, "rtfshift: %s: %s\n", config.c_str(), saved.error().message.c_str());
        ++failures;
      } else {
        std::printf("  %d fonts recorded in %s\n", added, config.c_str());
      }
    }
    std::error_code ec;
    // This check comes after the font list is saved, so --save-font-list records the fonts even
    // when an existing target is left in place.
    if (fs::exists(target_path, ec) && !overwrite) {
      std::fprintf(stderr, "rtfshift: %s exists; use --overwrite to replace it\n",
                   target_path.c_str());
      ++failures;
      continue;
    }
    FileConversionOptions options;
    options.target_tag = std::string(target->tag);
    // Captures source by reference. The callback is used only inside this iteration's ConvertFile
    // call.
    options.describe_unbalanced = [&](int64_t open_groups) {
      return source.string() + ": " + DescribeUnbalanced(open_groups);
    };
    auto report = ConvertFile(source, target_path, grid, classifier, options);
    if (!report) {
      std::fprintf(stderr, "rtfshift: %s\n", report.error().message.c_str());
      ++failures;
      continue;
    }
    // Report messages are printed as warnings only, and the document still counts as converted.
    for (const std::string& message : report->messages) {
      std::fprintf(stderr, "rtfshift: %s\n", message.c_str());
    }
    std::printf("  Converted file saved as %s\n", target_path.c_str());
  }
  return failures == 0 ? 0 : 1;
}
