/*
 * Turns the panel's numeric command identifiers into actions and answers the questions some of
 * them raise: which encodings a work-file conversion uses, what check-selection reports, and which
 * encoding a convert-selection command targets. ClassifyCommand is the entry point.
 * WorkFileConversionFor and SelectionTarget take the identifiers it marks as kConvertWorkFile and
 * kSelection.
 */
#include "panel/core/panel_commands.h"

namespace tavel::panel {

Command ClassifyCommand(int id) {
  switch (id) {
    case 10000: return {Action::kOpenSetup};
    case 10001: return {Action::kStartCompanion, 0, kSmtpMailerProgram};
    case 10002: return {Action::kStartCompanion, 0, kEditorProgram};
    case 10003: return {Action::kFileConverter};
    case 10004:
    case 49500: return {Action::kStartCompanion, 0, kInsertEditorProgram};
    case 10005: return {Action::kStartCompanion, 0, kMatrixEditorProgram};
    case 10007: return {Action::kQuit};
    case 49002:
    case 49003:
    case 49007:
    case 49008: return {Action::kSelection, id};
    case kContinueSelectionId: return {Action::kContinueSelection};
    case 49004: return {Action::kHelp};
    case 49005: return {Action::kContact};
    case 49006: return {Action::kAbout};
    case 49009:
    case 49010:
    case 49011:
    case 49012: return {Action::kConvertWorkFile, id};
    case 49399: return {Action::kDefaultRomanised};
    default: break;
  }
  // Ranges are tested only after the switch, so an identifier the switch lists never reaches them.
  // An unknown identifier falls through to a default Command with kNone.
  if (id >= 49300 && id <= 49305) return {Action::kSelection, id};
  // Layouts count from 0: 49103 gives layout 3.
  if (id >= 49100 && id <= 49107) return {Action::kSetLayout, id - 49100};
  // Encodings keep their own number, so 49215 gives 15. 49213 and 49214 are not accepted.
  if ((id >= 49201 && id <= 49212) || id == 49215) return {Action::kSetEncoding, id - 49200};
  // Menu lines count from 1: 49400 gives 1 and 49499 gives 100.
  if (id >= 49400 && id <= 49499) return {Action::kInsertText, id - 49399};
  return {};
}

std::optional<WorkFileConversion> WorkFileConversionFor(int id, long parameter) {
  // The parameter must fit in 16 bits and FindConverterEncoding must find it before it is used as
  // a ConverterId. A negative or larger value returns nothing.
  if (parameter < 0 || parameter > 0xFFFF || FindConverterEncoding(static_cast<ConverterId>(parameter)) == nullptr) {
    return std::nullopt;
  }
  const auto given = static_cast<ConverterId>(parameter);
  switch (id) {
    case 49009:
    // 49009 and 49010 both convert from Tavel to the given encoding.
    case 49010: return WorkFileConversion{ConverterId::kTavel, given};
    case 49011: return WorkFileConversion{given, ConverterId::kUnicode};
    case 49012: return WorkFileConversion{given, ConverterId::kRomanised};
    default: return std::nullopt;
  }
}

std::optional<std::string_view> CheckSelectionMessage(ConverterId detected) {
  switch (detected) {
    case ConverterId::kTavel: return "Selected text appears to be in Tavel encoding";
    case ConverterId::kTscii17: return "Selected text appears to be in TSCII 1.7 encoding";
    case ConverterId::kTab: return "Selected text appears to be in TAB encoding";
    case ConverterId::kQuorel6: return "Selected text appears to be in Quorel (6, 7 & 8) encoding";
    case ConverterId::kUnicode: return "Selected text appears to be in Unicode";
    case ConverterId::kTscii16: return "Selected text appears to be in TSCII 1.6 encoding";
    default: return std::nullopt;
  }
}

std::optional<ConverterId> SelectionTarget(int id) {
  // The identifier is cast unchanged, so each target's ConverterId must have the command's number.
  // 49305 is left out.
  if (id < 49300 || id > 49304) return std::nullopt;
  return static_cast<ConverterId>(id);
}

std::string VellumMissingMessage(std::string_view program) {
  return "Vellum PlugIn (" + std::string(program) +
         ") cannot be found. No dictionary available to look up word.\n"
         "You can download it from the Quorel Tavel download page.";
}

}  // namespace tavel::panel
