// The encodings the converters name by identifier, and the matrix file of each: one table
// for the control panel's converter, the command-line converter and the mailers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavel {

// The converters' identifiers: 49200 + the engine's encoding number for a source encoding,
// 49300 and up for a conversion target. They are the conversion menu's command identifiers;
// the engine's own encoding numbers (engine::Encoding, 0 to 13) are another numbering.
enum class ConverterId : uint16_t {
  kNone = 0,  // no encoding (nothing detected)
  kRomanised = 49200,
  kTavel = 49201,
  kTscii17 = 49202,
  kTab = 49203,
  kTam = 49204,
  kQuorel6 = 49205,
  kUnicode = 49206,
  kTscii16 = 49215,
  kLippi = 49216,
  kKanian = 49217,
  kTargetTavel = 49300,
  kTargetTscii17 = 49301,
  kTargetTab = 49302,
  kTargetRomanised = 49303,
  kTargetUnicode = 49304,
  kTargetChosen = 49305,
  kTargetLippi = 49306,
};

constexpr uint16_t Number(ConverterId id) { return static_cast<uint16_t>(id); }

struct ConverterEncoding {
  ConverterId id;
  std::string_view matrixFile;  // empty for "chosen in the dialog"
  std::string_view statusName;  // what the status bar calls it
  // Why the suite ships no matrix file for it (the user may add one); empty when it does.
  std::string_view unshipped;
};

// The identifier's row; nothing for a number that names no encoding.
const ConverterEncoding* FindConverterEncoding(ConverterId id);
inline const ConverterEncoding* FindConverterEncoding(unsigned number) {
  return number > UINT16_MAX ? nullptr : FindConverterEncoding(static_cast<ConverterId>(number));
}
// Every row, sources first, then targets.
std::span<const ConverterEncoding> ConverterEncodings();

}  // namespace tavel
