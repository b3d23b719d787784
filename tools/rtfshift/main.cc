// rtfshift --to tscii|tab|unicode|quorel6 [--overwrite] [--save-font-list] [--config FILE] FILE...
// Converts each document beside itself, with the target's prefix in front of its name.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rtfconv/adapters/fontconfig_fonts.h"
#include "rtfconv/conversion_job.h"
#include "rtfconv/converter_settings.h"
#include "rtfconv/font_grid.h"
#include "rtfconv/glyph_records.h"
#include "tavel/cp1252.h"

namespace fs = std::filesystem;
using namespace tavel::rtf;

namespace {

constexpr char kUsage[] =
    "usage: rtfshift --to tscii|tab|unicode|quorel6 [--overwrite] [--save-font-list]\n"
    "                [--config FILE] FILE...\n";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The user's data folder: USER_HOME as the control panel sets it, else the XDG data folder.
fs::path UserFolder() {
  if (std::string home = Env("USER_HOME"); !home.empty()) return home;
  if (std::string data = Env("XDG_DATA_HOME"); !data.empty()) return fs::path(data) / "tavel";
  return fs::path(Env("HOME")) / ".local" / "share" / "tavel";
}

fs::path SuiteFolder() {
  if (std::string home = Env("TAVEL_HOME"); !home.empty()) return home;
  return TAVEL_INSTALLED_HOME;
}

const ConversionTarget* TargetByName(std::string_view name) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"tscii", "TS17"}, {"tab", "TAB1"}, {"unicode", "U_TA"}, {"quorel6", "QOR6"}};
  for (const auto& [option, tag] : names) {
    if (option == name) return FindTargetByTag(tag);
  }
  return nullptr;
}

std::string Shown(std::string_view bytes) { return tavel::BytesToCp1252Utf8(bytes); }

void PrintGrid(const FontGrid& grid) {
  std::printf("  %-5s %-32s %-5s %-32s %s\n", "FID", "Doc Font", "Enc", "Subst Font", "Cnv?");
  for (const FontRow& row : grid.rows()) {
    std::printf("  %-5d %-32s %-5s %-32s %s\n", row.fid, Shown(row.doc_font).c_str(),
                Shown(row.enc).c_str(), Shown(row.subst_font).c_str(), row.cnv.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ConversionTarget* target = nullptr;
  bool overwrite = false;
  bool save_font_list = false;
  fs::path config;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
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
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "rtfshift: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else {
      files.emplace_back(arg);
    }
  }
  if (target == nullptr || files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  if (config.empty()) {
    auto placed = EnsureSettingsFile(UserFolder(), SuiteFolder());
    config = placed ? *placed : UserFolder() / kSettingsFileName;
  }
  LoadedSettings loaded = LoadConverterSettings(config);
  FontconfigInstalledFonts installed;
  FontClassifier classifier(loaded.settings, installed);

  int failures = 0;
  for (const fs::path& source : files) {
    const fs::path target_path = TargetPathFor(source, target->prefix);
    std::printf("%s\n", source.c_str());
    FontGrid grid;
    auto status = LoadFontTableFromFile(source, grid, classifier, target->tag);
    if (!status) {
      std::fprintf(stderr, "rtfshift: %s\n", status.error().message.c_str());
      ++failures;
      continue;
    }
    std::printf("  %s\n", status->c_str());
    PrintGrid(grid);
    if (save_font_list) {
      const int added = grid.SaveFontList(loaded.settings, target->tag);
      if (auto saved = SaveConverterSettings(config, loaded.settings); !saved) {
        std::fprintf(stderr, "rtfshift: %s\n", saved.error().message.c_str());
        ++failures;
      } else {
        std::printf("  %d fonts recorded in %s\n", added, config.c_str());
      }
    }
    std::error_code ec;
    if (fs::exists(target_path, ec) && !overwrite) {
      std::fprintf(stderr, "rtfshift: %s exists; use --overwrite to replace it\n",
                   target_path.c_str());
      ++failures;
      continue;
    }
    FileConversionOptions options;
    options.target_tag = std::string(target->tag);
    auto report = ConvertFile(source, target_path, grid, classifier, options);
    if (!report) {
      std::fprintf(stderr, "rtfshift: %s\n", report.error().message.c_str());
      ++failures;
      continue;
    }
    for (const std::string& message : report->messages) {
      std::fprintf(stderr, "rtfshift: %s\n", message.c_str());
    }
    std::printf("  Converted file saved as %s\n", target_path.c_str());
  }
  return failures == 0 ? 0 : 1;
}
