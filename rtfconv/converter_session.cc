/*
 * Holds what the converter window works with: the target's index, the chosen document, the target
 * path derived from both, and the document's font grid, which is classified against the borrowed
 * settings. ChooseDocument fills the grid and the target path, and Convert uses them, so a
 * document must be chosen before converting. SetTarget renames the target path but leaves the
 * grid's classification for Reclassify to redo.
 */
#include "rtfconv/converter_session.h"

namespace tavel::rtf {

void ConverterSession::SetTarget(int index) {
  // An index of -1, or one equal to ConversionTargets().size(), falls back to 0. Without a
  // document there is no path to rebuild yet.
  targetIndex_ = index >= 0 && static_cast<size_t>(index) < ConversionTargets().size() ? index : 0;
  if (!document_.empty()) targetPath_ = TargetPathFor(document_, target().prefix);
}

const ConversionTarget& ConverterSession::target() const {
  return ConversionTargets()[static_cast<size_t>(targetIndex_)];
}

Result<std::string> ConverterSession::ChooseDocument(const std::filesystem::path& document) {
  // The grid is cleared first so that no rows from the previous document remain; the target path
  // is set even when the font table then fails to load.
  grid_.Clear();
  document_ = document;
  targetPath_ = document.empty() ? std::filesystem::path{} : TargetPathFor(document, target().prefix);
  return LoadFontTableFromFile(document, grid_, classifier_, target().tag);
}

void ConverterSession::Reclassify() { grid_.ClassifyFonts(classifier_, target().tag); }

std::string ConverterSession::Caption() const {
  std::string caption(kConverterTitle);
  if (!document_.empty()) caption += " - " + document_.filename().string();
  return caption;
}

std::string ConverterSession::TargetStatus() const {
  if (targetPath_.empty()) return {};
  return "Converted file will be saved as " + targetPath_.string();
}

Result<ConversionReport> ConverterSession::Convert(
    std::function<void(uint64_t, uint64_t)> progress) {
  // describe_unbalanced stays empty, so ConvertFile uses UnbalancedBracesMessage.
  FileConversionOptions options;
  options.target_tag = std::string(target().tag);
  options.progress = std::move(progress);
  return ConvertFile(document_, targetPath_, grid_, classifier_, options);
}

// Only the in-memory tables change; SaveConverterSettings writes them to the file.
int ConverterSession::SaveFontList() { return grid_.SaveFontList(*settings_, target().tag); }

}  // namespace tavel::rtf
