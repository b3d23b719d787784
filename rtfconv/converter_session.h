// What the converter window decides, without the window: the chosen document and target,
// the document's font grid, the target's path and the texts the window shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "rtfconv/conversion_job.h"
#include "rtfconv/converter_settings.h"
#include "rtfconv/font_classifier.h"
#include "rtfconv/font_grid.h"
#include "rtfconv/glyph_records.h"
#include "tavel/result.h"

namespace tavel::rtf {

inline constexpr std::string_view kConverterTitle = "Quorel Rich Text Converter";

class ConverterSession {
 public:
  // Both are borrowed and must outlive the session.
  ConverterSession(ConverterSettings& settings, const InstalledFonts& installed)
      : settings_(&settings), classifier_(settings, installed) {}

  // The position in ConversionTargets(); out of range counts as the first.
  void SetTarget(int index);
  int targetIndex() const { return targetIndex_; }
  const ConversionTarget& target() const;

  // Loads and classifies the document's fonts; the answer is the font table's status
  // ("3 new fonts added to the list!"). The target path follows the document.
  Result<std::string> ChooseDocument(const std::filesystem::path& document);
  // Classifies the grid again for the current target (the user's corrections go).
  void Reclassify();

  const std::filesystem::path& document() const { return document_; }
  const std::filesystem::path& targetPath() const { return targetPath_; }
  bool targetIsEditorDocument() const { return IsEditorDocument(targetPath_); }
  // "Quorel Rich Text Converter - letter.rtf"
  std::string Caption() const;
  // "Converted file will be saved as <target>", empty before a document is chosen.
  std::string TargetStatus() const;

  FontGrid& grid() { return grid_; }
  const FontClassifier& classifier() const { return classifier_; }

  // Converts the document into targetPath(); the grid must not change meanwhile.
  // `progress` gets (bytes done, bytes in all), from the thread that converts.
  Result<ConversionReport> Convert(std::function<void(uint64_t, uint64_t)> progress = {});

  // Records the grid's decisions in the settings tables; how many rows were added.
  int SaveFontList();

 private:
  ConverterSettings* settings_;
  FontClassifier classifier_;
  FontGrid grid_;
  int targetIndex_ = 0;
  std::filesystem::path document_;
  std::filesystem::path targetPath_;
};

}  // namespace tavel::rtf
