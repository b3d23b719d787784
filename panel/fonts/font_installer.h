// The font installer: at start the fonts of the chosen families are taken out of the
// suite's font packages into the temporary folder (only when needed) and added to the
// session; at close they leave the session again. The work file "quorelfpk.wrk" in the
// user's data folder lists the extracted files, so that later starts need no extraction.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::fonts {

inline constexpr char kWorkFileName[] = "quorelfpk.wrk";
inline constexpr std::string_view kWorkFileHeader = "TVFPK1\n";  // 7 bytes, skipped by readers

// Family prefixes of font file names, in the order of the "fLoadEncodings" characters.
inline constexpr std::string_view kFamilyPrefixes[] = {"TSC", "Tv_", "TAB_", "TAM_", "AA_", "TA_"};

// The family index of a font file name, or -1 when it matches none.
int FontFamily(std::string_view file_name);
// Whether the family selection string selects a file name (a name of no family is selected).
bool IsSelected(std::string_view file_name, std::string_view selection);

// Work file records: one byte holding the name's length plus 176, then the name with 128
// added to each character. Names must be 1-79 characters.
std::string EncodeWorkRecord(std::string_view name);
// The names listed after the 7-byte header; a truncated last record is dropped.
std::vector<std::string> DecodeWorkFile(std::string_view content);

// Where the fonts go: the session of the user's desktop.
class SessionFontRegistry {
 public:
  virtual ~SessionFontRegistry() = default;
  virtual Status Add(const std::vector<std::filesystem::path>& files) = 0;
  virtual void Release() = 0;
};

struct FontFolders {
  std::filesystem::path tavel_home;  // where the "*.fpk" packages are
  std::filesystem::path user_home;   // where the work file is
  std::filesystem::path temp;        // where the fonts are extracted
};

class FontInstaller {
 public:
  FontInstaller(FontFolders folders, std::string selection, SessionFontRegistry& registry);

  struct Report {
    bool extracted = false;                      // the packages were read this time
    std::vector<std::filesystem::path> added;    // fonts added to the session
    std::vector<std::string> errors;             // messages for the user, in order
  };

  // `reload`: extract anew even when the listed fonts are all present ("rlf").
  Report Prepare(bool reload);
  // Takes the fonts out of the session; the extracted files stay for the next start.
  void Release();

  // The listed font files, or nothing when there is no usable work file.
  std::optional<std::vector<std::filesystem::path>> ListedFonts() const;

 private:
  void Extract(Report& report);
  void ExtractPackage(const std::filesystem::path& package, std::string& work,
                      std::vector<std::filesystem::path>& discard, Report& report);
  std::filesystem::path work_file() const { return folders_.user_home / kWorkFileName; }

  FontFolders folders_;
  std::string selection_;
  bool splitting_;
  SessionFontRegistry& registry_;
};

}  // namespace tavel::fonts
