// The command identifiers the control panel answers (from its tray menu, the engine's host
// menu and the suite's other programs) and what each asks for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "matrix/encoding_table.h"

namespace tavel::panel {

enum class Action {
  kNone,
  kOpenSetup,        // 10000, and the "MsgTavelSetup" message
  kStartCompanion,   // 10001, 10002, 10004, 10005, 49500: `program` names it
  kFileConverter,    // 10003
  kQuit,             // 10007
  kSelection,        // 49002, 49003, 49007, 49008, 49300-49305
  kContinueSelection,// 9019
  kHelp,             // 49004
  kContact,          // 49005
  kAbout,            // 49006
  kConvertWorkFile,  // 49009-49012, the parameter names an encoding
  kSetLayout,        // 49100-49107, value = layout
  kSetEncoding,      // 49201-49212, 49215, value = encoding
  kDefaultRomanised, // 49399
  kInsertText,       // 49400-49499, value = menu line from 1
};

struct Command {
  Action action = Action::kNone;
  int value = 0;
  std::string_view program;  // the companion's program name on this system
  bool operator==(const Command&) const = default;
};

Command ClassifyCommand(int id);

inline constexpr int kContinueSelectionId = 9019;

// Companion programs, by the names they have beside `tavel`.
inline constexpr std::string_view kSmtpMailerProgram = "tavel-mailer";
inline constexpr std::string_view kEditorProgram = "quoreleditor";
inline constexpr std::string_view kInsertEditorProgram = "iedit";
inline constexpr std::string_view kMatrixEditorProgram = "matrixpad";

// The work file the suite's programs hand over for conversion, in the temporary folder.
inline constexpr std::string_view kWorkFileName = "mailer_s";

struct WorkFileConversion {
  ConverterId source;
  ConverterId target;
};
// 49009/49010: Tavel to the encoding `parameter`; 49011: `parameter` to Unicode; 49012:
// `parameter` to Romanised. Nothing for other commands or a parameter the converter does
// not know.
std::optional<WorkFileConversion> WorkFileConversionFor(int id, long parameter);

// What check-selection (49007) says of the detected encoding; nothing for one it does not name.
std::optional<std::string_view> CheckSelectionMessage(ConverterId detected);

// The conversion target of a convert-selection command (49300-49304); nothing for 49305,
// which asks in the converter dialog, and for other identifiers.
std::optional<ConverterId> SelectionTarget(int id);

// The dictionary plug-in is missing.
std::string VellumMissingMessage(std::string_view program);

// The tray's tip and the panel's own texts.
inline constexpr std::string_view kTrayTip = "Quorel Tavel - Right click for menu";
inline constexpr std::string_view kPanelTitle = "Quorel Tavel";
inline constexpr std::string_view kQuitQuestion =
    "Please ensure you have quit all other applications before you quit Tavel.  Are you sure you "
    "want to quit Tavel now?";
inline constexpr std::string_view kNotInstalledTitle = "Quorel Tavel Plugins not installed";
inline constexpr std::string_view kNoSelectionMessage = "No Selection Available !";

}  // namespace tavel::panel
