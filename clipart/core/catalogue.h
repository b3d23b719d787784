// The clip art catalogue: one table "qcan8.dbf" whose records name a picture in English and
// in Tamil (Tavel bytes) and hold the picture itself, a Windows metafile behind an 8-byte
// header, in the memo file "qcan8.dbt".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clipart/core/dbf_format.h"
#include "clipart/core/dbf_table.h"
#include "tavel/result.h"

namespace tavel::clipart {

inline constexpr std::string_view kCatalogueTable = "qcan8.dbf";
inline constexpr std::string_view kCatalogueMemo = "qcan8.dbt";

inline constexpr std::string_view kNameEnglishField = "NAME_ENGL";
inline constexpr std::string_view kNameTamilField = "NAME_TAML";
inline constexpr std::string_view kFileNameField = "FILENAME";
inline constexpr std::string_view kImageDataField = "IMG_DATA";
inline constexpr std::string_view kFileSizeField = "FILE_SIZE";

// Readers skip the header without looking at it; ours says what follows.
inline constexpr std::string_view kPictureHeader = "TAVELWMF";
static_assert(kPictureHeader.size() == 8);

// The fields the generator writes, in this order.
std::vector<FieldDescriptor> CatalogueFields();

// What IMG_DATA stores for a metafile: the header, then the metafile.
std::string StoredPicture(std::string_view metafile);

class Catalogue {
 public:
  // Fails when a field the browser reads is missing or of the wrong type.
  static Result<Catalogue> FromTable(DbfTable table);
  static Result<Catalogue> Open(const std::filesystem::path& tablePath);

  // Every record in table order, deleted or not: list line i is record i.
  size_t Count() const { return table_.RecordCount(); }
  // As stored, trailing blanks included; the Tamil name in Tavel bytes.
  std::string_view Name(size_t record, bool tamil) const;
  std::string_view FileName(size_t record) const;
  // The metafile: FILE_SIZE - 8 bytes of IMG_DATA after its header.
  Result<std::string_view> Picture(size_t record) const;

  const DbfTable& table() const { return table_; }

 private:
  explicit Catalogue(DbfTable table) : table_(std::move(table)) {}

  DbfTable table_;
  size_t nameEnglish_ = 0;
  size_t nameTamil_ = 0;
  size_t fileName_ = 0;
  size_t imageData_ = 0;
  size_t fileSize_ = 0;
};

}  // namespace tavel::clipart
