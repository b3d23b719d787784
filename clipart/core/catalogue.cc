/*
 * Defines the catalogue's five fields and wraps a DbfTable so that names and pictures are read by
 * field index, not by name. Open reads the table, and then FromTable finds each wanted field once,
 * checks its type and stores its index. Name, FileName and Picture use those indices for every
 * record. StoredPicture and Picture are inverses: one puts the 8-byte header before a metafile,
 * and the other strips it off.
 */
#include "clipart/core/catalogue.h"

#include <utility>

namespace tavel::clipart {

std::vector<FieldDescriptor> CatalogueFields() {
  return {
      {std::string(kNameEnglishField), FieldType::kCharacter, 40, 0},
      {std::string(kNameTamilField), FieldType::kCharacter, 60, 0},
      {std::string(kFileNameField), FieldType::kCharacter, 64, 0},
      {std::string(kImageDataField), FieldType::kMemo, kMemoFieldLength, 0},
      {std::string(kFileSizeField), FieldType::kNumeric, 10, 0},
  };
}

std::string StoredPicture(std::string_view metafile) {
  std::string stored(kPictureHeader);
  stored.append(metafile);
  return stored;
}

Result<Catalogue> Catalogue::FromTable(DbfTable table) {
  // The parameter is moved into the catalogue, so the lookups below must go through
  // catalogue.table_ rather than table.
  Catalogue catalogue(std::move(table));
  struct Wanted {
    std::string_view name;
    FieldType type;
    // Points at the member of catalogue that receives the index of the field that was found.
    size_t* index;
  };
  const Wanted wanted[] = {
      {kNameEnglishField, FieldType::kCharacter, &catalogue.nameEnglish_},
      {kNameTamilField, FieldType::kCharacter, &catalogue.nameTamil_},
      {kFileNameField, FieldType::kCharacter, &catalogue.fileName_},
      {kImageDataField, FieldType::kMemo, &catalogue.imageData_},
      {kFileSizeField, FieldType::kNumeric, &catalogue.fileSize_},
  };
  const DbfTable& t = catalogue.table_;
  for (const Wanted& field : wanted) {
    // Names match without regard to case, and the first match wins.
    const std::optional<size_t> index = t.FieldIndex(field.name);
    if (!index) return Error{"the catalogue has no field " + std::string(field.name)};
    if (t.Fields()[*index].type != field.type) {
      // FieldType's underlying char is the dBASE type letter, so the message shows letters such as
      // 'C' and 'M'.
      return Error{"the catalogue's field " + std::string(field.name) + " has the type '" +
                   static_cast<char>(t.Fields()[*index].type) + "', not '" + static_cast<char>(field.type) + "'"};
    }
    *field.index = *index;
  }
  return catalogue;
}

Result<Catalogue> Catalogue::Open(const std::filesystem::path& tablePath) {
  Result<DbfTable> table = DbfTable::Open(tablePath);
  if (!table) return table.error();
  return FromTable(std::move(*table));
}

std::string_view Catalogue::Name(size_t record, bool tamil) const {
  return table_.Raw(record, tamil ? nameTamil_ : nameEnglish_);
}

std::string_view Catalogue::FileName(size_t record) const { return table_.Raw(record, fileName_); }

Result<std::string_view> Catalogue::Picture(size_t record) const {
  Result<int64_t> size = table_.Integer(record, fileSize_);
  if (!size) return size.error();
  // FILE_SIZE counts the header too: a FILE_SIZE of 1000 reads 1000 memo bytes and gives a
  // 992-byte metafile. Values below 8 are rejected here, so the cast to size_t cannot turn a
  // negative into a huge length, and the substr below stays in range.
  if (*size < static_cast<int64_t>(kPictureHeader.size())) {
    return Error{"record " + std::to_string(record + 1) + ": " + std::string(kFileSizeField) + " " +
                 std::to_string(*size) + " is smaller than the picture header"};
  }
  // MemoBytes is used rather than Memo because metafile bytes may themselves contain the 0x1A 0x1A
  // end marker.
  Result<std::string_view> stored = table_.MemoBytes(record, imageData_, static_cast<size_t>(*size));
  if (!stored) return stored.error();
  return stored->substr(kPictureHeader.size());
}

}  // namespace tavel::clipart
