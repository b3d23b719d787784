/*
 * Registers font files for every program of the user's session. Add checks each file with
 * fontconfig, copies the files into a new folder, builds fontconfig's per-user cache for that
 * folder, and writes a conf.d fragment. The fragment's <dir> names the folder, and its comment
 * records the owner's process id and start time. Release, which the destructor also runs, deletes
 * the fragment before the folder and its cache. RemoveStale runs at the start of each Add and
 * removes fragments whose recorded owner no longer runs with the same start time.
 */
#include "platform/session_fonts/session_fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/paths/paths.h"
#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::platform {
namespace fs = std::filesystem;
namespace {

constexpr char kFragmentPrefix[] = "90-tavel-session-";
constexpr char kFolderPrefix[] = "tavel-fonts-";
// In the fragment's comment this marker is followed by the pid and start time; the trailing blank
// is part of what RemoveStale skips.
constexpr char kOwnerMarker[] = "tavel-session-owner ";

fs::path ConfDFolder() { return ConfigFolder() / "fontconfig" / "conf.d"; }

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat),
// so that a recycled process id is not taken for the owner. 0 when there is no such process.
unsigned long long StartTime(long pid) {
  auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return 0;
  size_t paren = stat->rfind(')');  // the command name may hold blanks and parentheses
  if (paren == std::string::npos) return 0;
  // Adding 2 skips the ')' and the blank after it, so the first token read is field 3, the state.
  std::istringstream fields(stat->substr(paren + 2));
  std::string field;
  // Counting from 3, the 20th token read is field 22; a shorter line ends the loop and gives 0.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return std::stoull(field);
  }
  return 0;
}

std::string XmlEscape(const std::string& text) { return MarkupEscaped(text); }

// Builds the per-user cache of `folder` (add) or removes it (release), so that programs
// do not each scan the folder again.
void UpdateCache(const fs::path& folder, bool remove) {
  FcConfig* config = FcInitLoadConfig();
  if (config == nullptr) return;
  const auto* dir = reinterpret_cast<const FcChar8*>(folder.c_str());
  if (remove) {
    FcDirCacheUnlink(dir, config);
  } else if (FcCache* cache = FcDirCacheRead(dir, FcTrue, config)) {
    FcDirCacheUnload(cache);
  }
  FcConfigDestroy(config);
}

Status CheckFont(const fs::path& file) {
  // Checking access first makes a missing file report the system text, e.g. "No such file or
  // directory", instead of "not a font file".
  if (access(file.c_str(), R_OK) != 0) return Error{file.string() + ": " + SystemErrorText(errno)};
  int count = 0;
  FcPattern* pattern =
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
  if (pattern == nullptr) return Error{file.string() + ": not a font file"};
  FcPatternDestroy(pattern);
  return Ok();
}

void RemoveRegistration(const fs::path& folder, const fs::path& fragment) {
  std::error_code ignored;
  // The fragment first: no program should look for a folder that is going away.
  fs::remove(fragment, ignored);
  // Only folders with the prefix are deleted, so a fragment's <dir> cannot lead to removing any
  // other folder; an empty folder path leaves only the fragment to go.
  if (!folder.empty() && folder.filename().string().starts_with(kFolderPrefix)) {
    UpdateCache(folder, /*remove=*/true);
    fs::remove_all(folder, ignored);
  }
}

}  // namespace

void SessionFonts::RemoveStale() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(ConfDFolder(), error)) {
    if (!entry.path().filename().string().starts_with(kFragmentPrefix)) continue;
    auto text = ReadWholeFile(entry.path());
    if (!text) continue;
    size_t marker = text->find(kOwnerMarker);
    long pid = 0;
    unsigned long long start = 0;
    if (marker != std::string::npos) {
      // sizeof counts the terminating zero, hence minus one, to land just after the marker's
      // blank.
      std::istringstream owner(text->substr(marker + sizeof kOwnerMarker - 1));
      owner >> pid >> start;
    }
    // Both values must match: the same pid with another start time is a recycled id. A fragment
    // without a marker keeps pid 0 and is treated as stale.
    if (pid > 0 && start != 0 && StartTime(pid) == start) continue;  // owner still alive
    fs::path folder;
    size_t open = text->find("<dir>");
    size_t close = text->find("</dir>");
    if (open != std::string::npos && close != std::string::npos && close > open) {
      folder = text->substr(open + 5, close - open - 5);
      // An '&' means XmlEscape changed the path, so the raw text is not the real folder; with an
      // empty folder only the fragment is removed.
      if (folder.string().find('&') != std::string::npos) folder.clear();  // never guess
    }
    RemoveRegistration(folder, entry.path());
  }
}

Result<SessionFonts> SessionFonts::Add(const std::vector<fs::path>& files) {
  RemoveStale();
  for (const fs::path& file : files) {
    if (Status ok = CheckFont(file); !ok) return ok.error();
  }
  // The pid plus a per-process counter gives each Add in a program its own folder and fragment
  // name, e.g. "1234-0" then "1234-1".
  static std::atomic<int> sequence{0};
  const std::string id = std::to_string(getpid()) + "-" + std::to_string(sequence++);
  fs::path base = RuntimeFolder();
  if (base == TempFolder()) base /= "tavel-" + std::to_string(getuid());  // shared folder
  const fs::path folder = base / (kFolderPrefix + id);
  const fs::path fragment = ConfDFolder() / (kFragmentPrefix + id + ".conf");

  std::error_code error;
  fs::remove_all(folder, error);
  if (!fs::create_directories(folder, error)) {
    return Error{folder.string() + ": " + error.message()};
  }
  for (size_t i = 0; i < files.size(); ++i) {
    fs::path target = folder / files[i].filename();
    if (fs::exists(target)) {
      // Two sources with the same name: a/F.ttf and then b/F.ttf at index 1 become F.ttf and
      // F-1.ttf.
      target = folder / (files[i].stem().string() + "-" + std::to_string(i) +
                         files[i].extension().string());
    }
    if (!fs::copy_file(files[i], target, error)) {
      RemoveRegistration(folder, {});
      return Error{files[i].string() + ": " + error.message()};
    }
  }
  // The cache is built before the fragment exists, so a program that sees the fragment finds the
  // folder already scanned.
  UpdateCache(folder, /*remove=*/false);

  std::ostringstream xml;
  xml << "<?xml version=\"1.0\"?>\n"
      << "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      << "<!-- Fonts of a running Tavel program, removed when it ends.\n     " << kOwnerMarker
      << getpid() << ' ' << StartTime(getpid()) << " -->\n"
      << "<fontconfig>\n  <dir>" << XmlEscape(folder.string()) << "</dir>\n</fontconfig>\n";
  fs::create_directories(ConfDFolder(), error);
  if (Status written = WriteFileAtomically(fragment, xml.str()); !written) {
    RemoveRegistration(folder, {});
    return written.error();
  }
  return SessionFonts(folder, fragment);
}

// The moved-from object keeps empty paths, so its destructor's Release returns at once.
SessionFonts::SessionFonts(SessionFonts&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), fragment_(std::exchange(other.fragment_, {})) {}

SessionFonts::~SessionFonts() { Release(); }

Status SessionFonts::Release() {
  if (fragment_.empty()) return Ok();
  RemoveRegistration(folder_, fragment_);
  std::error_code error;
  // Only a surviving fragment counts as failure; the paths are cleared either way, so a second
  // Release or the destructor does nothing.
  const bool left = fs::exists(fragment_, error);
  folder_.clear();
  fragment_.clear();
  if (left) return Error{"Cannot remove the session's font registration"};
  return Ok();
}

}  // namespace tavel::platform
