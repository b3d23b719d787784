/*
 * Unpacks fonts from the .fpk packages in the home folder into uniquely named temporary files and
 * hands them to a session font registry. A work file in the temporary folder lists the font files
 * of the last extraction in an encoded form. Prepare reuses those files while each one exists.
 * Otherwise it releases the registry, deletes them and extracts again. The selection string, one
 * character per family, decides which fonts are kept. When any character is '0', collections are
 * split and only their chosen fonts are kept.
 */
#include "panel/fonts/font_installer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "panel/fonts/font_collection.h"
#include "panel/fonts/font_pack.h"
#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::fonts {
namespace {

// The length byte stores the name size plus 176, so at most 79 bytes fit.
constexpr size_t kMaxWorkName = 255 - 176;
constexpr size_t kCopyChunk = 64 * 1024;

// A new, uniquely named file in `folder`; its name is returned through `path`.
int CreateUniqueFile(const std::filesystem::path& folder, std::filesystem::path& path) {
  std::string name = (folder / "tvfont-XXXXXX").string();
  // mkstemp replaces the X's with unique characters and creates the file, so each font gets its
  // own name.
  const int fd = mkstemp(name.data());
  if (fd >= 0) path = name;
  return fd;
}

}  // namespace

int FontFamily(std::string_view file_name) {
  for (size_t i = 0; i < std::size(kFamilyPrefixes); ++i) {
    // The first prefix that matches, ignoring case, gives the family.
    if (StartsWithIgnoringCase(file_name, kFamilyPrefixes[i])) return static_cast<int>(i);
  }
  return -1;
}

bool IsSelected(std::string_view file_name, std::string_view selection) {
  const int family = FontFamily(file_name);
  // Only a '0' at the family's position drops a file. Unknown families and families past the end
  // of the selection keep it.
  return family < 0 || static_cast<size_t>(family) >= selection.size() || selection[family] != '0';
}

std::string EncodeWorkRecord(std::string_view name) {
  name = name.substr(0, kMaxWorkName);
  std::string record(1, static_cast<char>(name.size() + 176));
  // Each byte is shifted up by 128 with wrap-around: 'a' (0x61) is stored as 0xE1.
  for (char c : name) record.push_back(static_cast<char>(static_cast<unsigned char>(c) + 128));
  return record;
}

std::vector<std::string> DecodeWorkFile(std::string_view content) {
  std::vector<std::string> names;
  if (content.size() <= kWorkFileHeader.size()) return names;
  size_t pos = kWorkFileHeader.size();
  while (pos < content.size()) {
    const int length = static_cast<unsigned char>(content[pos]) - 176;
    // A length byte of 176 or less, or a record running past the end, ends decoding, and the names
    // decoded so far are kept.
    if (length <= 0 || pos + 1 + static_cast<size_t>(length) > content.size()) break;
    std::string name;
    for (int i = 0; i < length; ++i) {
      name.push_back(static_cast<char>(static_cast<unsigned char>(content[pos + 1 + i]) - 128));
    }
    // Only plain names in the temporary folder: a damaged work file must not point the
    // installer at other files to load or delete.
    const bool plain = name != "." && name != ".." &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                         return static_cast<unsigned char>(c) < 32 || c == '/' || c == '\\';
                       });
    if (plain) names.push_back(std::move(name));
    // A rejected name is still skipped over, so decoding goes on with the next record.
    pos += 1 + static_cast<size_t>(length);
  }
  return names;
}

FontInstaller::FontInstaller(FontFolders folders, std::string selection,
                             SessionFontRegistry& registry)
    : folders_(std::move(folders)),
      selection_(std::move(selection)),
      splitting_(selection_.find('0') != std::string::npos),
      registry_(registry) {}

std::optional<std::vector<std::filesystem::path>> FontInstaller::ListedFonts() const {
  auto content = ReadWholeFile(work_file());
  if (!content) return std::nullopt;
  if (content->size() <= kWorkFileHeader.size()) {
    // A work file without records is of no use; the next extraction writes a new one.
    std::error_code ignored;
    std::filesystem::remove(work_file(), ignored);
    return std::nullopt;
  }
  std::vector<std::filesystem::path> fonts;
  for (const auto& name : DecodeWorkFile(*content)) fonts.push_back(folders_.temp / name);
  return fonts;
}

FontInstaller::Report FontInstaller::Prepare(bool reload) {
  Report report;
  auto listed = ListedFonts();
  // A missing work file counts as not all present and forces extraction.
  const bool all_present =
      listed && std::all_of(listed->begin(), listed->end(),
                            [](const auto& path) { return std::filesystem::exists(path); });
  if (!all_present || reload) {
    // Fonts are released from the registry before their files are deleted and replaced.
    registry_.Release();
    if (listed) {
      for (const auto& path : *listed) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
      }
    }
    Extract(report);
    report.extracted = true;
    // The list is read again from the freshly written work file, so only files this extraction
    // recorded are added.
    listed = ListedFonts();
  }
  if (!listed || listed->empty()) return report;
  std::vector<std::filesystem::path> present;
  for (const auto& path : *listed) {
    // Files that have vanished since are left out rather than passed to Add.
    if (std::filesystem::exists(path)) present.push_back(path);
  }
  if (Status added = registry_.Add(present); !added) {
    report.errors.push_back("Cannot Load Font");
    return report;
  }
  report.added = std::move(present);
  return report;
}

void FontInstaller::Release() { registry_.Release(); }

void FontInstaller::Extract(Report& report) {
  // The work file first holds only its header. If extraction stops midway, ListedFonts later
  // deletes that file and treats it as absent.
  std::string work(kWorkFileHeader);
  if (!WriteFileAtomically(work_file(), work)) {
    report.errors.push_back("Quorel Error FS0002");
    return;
  }
  std::vector<std::filesystem::path> packages;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folders_.tavel_home, error)) {
    if (entry.path().extension() == ".fpk" && entry.is_regular_file()) packages.push_back(entry.path());
  }
  // Packages are read in sorted path order, so the record order does not depend on directory
  // order.
  std::sort(packages.begin(), packages.end());
  // Temporary files of fonts that are not wanted: deleted once every package is read.
  std::vector<std::filesystem::path> discard;
  for (const auto& package : packages) ExtractPackage(package, work, discard, report);
  for (const auto& path : discard) std::filesystem::remove(path, error);
  // The full record list replaces the header-only file in one atomic write.
  if (!WriteFileAtomically(work_file(), work)) report.errors.push_back("Quorel Error FS0002");
}

void FontInstaller::ExtractPackage(const std::filesystem::path& package, std::string& work,
                                   std::vector<std::filesystem::path>& discard, Report& report) {
  std::ifstream in(package, std::ios::binary);
  if (!in) {
    report.errors.push_back(PackErrorText(PackRead::kBlock));
    return;
  }
  auto add_record = [&](const std::filesystem::path& path) {
    work += EncodeWorkRecord(path.filename().string());
  };
  auto on_font = [&](const std::string& name, uint64_t size, std::istream& stream) -> Status {
    if (!std::filesystem::is_directory(folders_.temp)) {
      // Each failure before copying skips the font's bytes and returns Ok, so the reader stays
      // aligned and goes on with the next font.
      stream.ignore(static_cast<std::streamsize>(size));
      report.errors.push_back(PackErrorText(PackRead::kTempFolder));
      return Ok();
    }
    std::filesystem::path temp;
    const int fd = CreateUniqueFile(folders_.temp, temp);
    if (fd < 0) {
      stream.ignore(static_cast<std::streamsize>(size));
      report.errors.push_back(PackErrorText(PackRead::kTempFile));
      return Ok();
    }
    std::string bytes;
    const bool collection = splitting_ && ContainsIgnoringCase(name, ".ttc");
    char chunk[kCopyChunk];
    uint64_t left = size;
    bool copied = true;
    // The copy stops at the first short read or short write; left counts down by the bytes read.
    while (left > 0 && copied) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, sizeof chunk));
      stream.read(chunk, static_cast<std::streamsize>(want));
      const auto got = static_cast<size_t>(stream.gcount());
      copied = got == want && write(fd, chunk, got) == static_cast<ssize_t>(got);
      if (collection) bytes.append(chunk, got);
      left -= got;
    }
    close(fd);
    if (!copied) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      // The partial file is removed, and the copy error goes back to FontPackReader::Read.
      return Error{PackErrorText(PackRead::kCopy)};
    }
    if (collection) {
      auto count = CollectionFontCount(bytes);
      for (uint32_t i = 0; count && i < *count && i < selection_.size(); ++i) {
        // Font i of the collection is kept only when character i of the selection is '1'. An
        // unreadable collection yields no parts.
        if (selection_[i] != '1') continue;
        auto font = ExtractCollectionFont(bytes, i);
        // A part is named after the temporary file plus its index: tvfont-abc123 and font 2 give
        // tvfont-abc1232.
        const std::filesystem::path part = temp.string() + std::to_string(i);
        if (!font || !WriteFileAtomically(part, *font)) {
          report.errors.push_back("Quorel Font Error : FEX001");
          continue;
        }
        add_record(part);
      }
      // The whole collection file is discarded after its parts are written, even if none was.
      discard.push_back(temp);
    } else if (IsSelected(name, selection_)) {
      add_record(temp);
    } else {
      discard.push_back(temp);
    }
    return Ok();
  };
  const auto outcome = FontPackReader::Read(in, on_font);
  // The reader's errors are appended after those the callback recorded.
  report.errors.insert(report.errors.end(), outcome.errors.begin(), outcome.errors.end());
}

}  // namespace tavel::fonts
