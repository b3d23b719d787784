/*
 * Loads and saves the suite's settings in the registry by walking one table of fields. Each Field
 * names a registry value, points at one TAVELINI member (text, number or flag), and carries rules
 * for loading, for saving, and for which program copies do not know it or only read it. Load reads
 * the current user's settings key, or the machine's when the user has none, converts old keyboard
 * and encoding numbers, and fills the home, documents and startup folders from the platform. Save
 * collects every write in one Changes batch and applies it to the current user's registry. Both
 * clear messages first and report registry problems there.
 */
#include "settings/tavelini.h"

#include <optional>
#include <string_view>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "tavel/utf.h"

namespace tavel {

namespace {

using registry::Changes;
using registry::Registry;
using registry::Root;

constexpr std::string_view kTitle = "Tavel INI";
constexpr std::string_view kDefaultVellum = "VellumWeb.exe";

enum class Load {
  Always,      // a missing string reads as empty
  // A missing value leaves the member as it was.
  IfExists,
  Required,    // missing: the settings cannot be loaded
  NonEmpty,    // missing or empty: the default
  Never,       // recomputed instead
};
// IfNotEmpty skips only empty text; Never leaves the stored value as it is.
enum class Save { Always, IfNotEmpty, Never };

// Copies of the class in programs other than the control panel, as bits.
enum CopyBit : unsigned {
  kWebMailer = 1u << 0,
  kConverter = 1u << 1,
  kEditor = 1u << 2,
  kSmtp = 1u << 3,
  kClipArt = 1u << 4,
  kSms = 1u << 5,
};
// Fields marked unknown to these three copies are the ones the older programs do not have.
constexpr unsigned kOlderCopies = kConverter | kEditor | kSmtp;

// The control panel's bit is 0, so no field is unknown or read-only to it: it loads every field
// not marked Never and saves every field not marked Never.
unsigned Bit(SettingsCopy copy) {
  switch (copy) {
    case SettingsCopy::ControlPanel: return 0;
    case SettingsCopy::WebMailer: return kWebMailer;
    case SettingsCopy::RichTextConverter: return kConverter;
    case SettingsCopy::RichTextEditor: return kEditor;
    case SettingsCopy::SmtpMailer: return kSmtp;
    case SettingsCopy::ClipArtBrowser: return kClipArt;
    case SettingsCopy::SmsConsole: return kSms;
  }
  // Reached only for a value outside the enum.
  return 0;
}

// The helpers below set exactly one of text, number and flag; loading and saving pick the member
// by which pointer is non-null.
struct Field {
  std::string_view name;
  std::string TAVELINI::*text = nullptr;
  int32_t TAVELINI::*number = nullptr;
  bool TAVELINI::*flag = nullptr;
  // Used only for text, counted in characters by CutToCapacity.
  size_t capacity = 0;
  Load load = Load::IfExists;
  Save save = Save::Always;
  unsigned unknown_to = 0;    // copies that neither load nor save the value
  unsigned read_only_to = 0;  // copies that load it but do not save it
};

constexpr Field Text(std::string_view name, std::string TAVELINI::*member, size_t capacity,
                     Load load = Load::IfExists, Save save = Save::Always, unsigned unknown = 0) {
  // Only Flag can make a field read-only to a copy; text and numbers always pass 0.
  return {name, member, nullptr, nullptr, capacity, load, save, unknown, 0};
}
constexpr Field Number(std::string_view name, int32_t TAVELINI::*member,
                       Load load = Load::IfExists, unsigned unknown = 0) {
  return {name, nullptr, member, nullptr, 0, load, Save::Always, unknown, 0};
}
constexpr Field Flag(std::string_view name, bool TAVELINI::*member, Load load = Load::IfExists,
                     Save save = Save::Always, unsigned unknown = 0, unsigned read_only = 0) {
  return {name, nullptr, nullptr, member, 0, load, save, unknown, read_only};
}

// The values of the settings key in the order they are saved.
constexpr Field kFields[] = {
    Text(setting::kNameEnglish, &TAVELINI::NameEnglish, 100, Load::Always),
    Text(setting::kNameTamil, &TAVELINI::NameTamil, 100, Load::Always),
    Text(setting::kEmailAddress, &TAVELINI::EmailAddress, 100, Load::Always),
    Text(setting::kSmtpServer, &TAVELINI::SmtpServer, 100, Load::Always),
    Text(setting::kCountry, &TAVELINI::Country, 50, Load::IfExists, Save::Always, kOlderCopies),
    Text(setting::kCity, &TAVELINI::City, 50, Load::IfExists, Save::Always, kOlderCopies),
    Text(setting::kPhoneNo, &TAVELINI::PhoneNo, 20, Load::IfExists, Save::Always, kOlderCopies),
    Number(setting::kKbdType, &TAVELINI::KbdType),
    Number(setting::kCharSet, &TAVELINI::CharSet, Load::Required),
    Flag(setting::kInstold, &TAVELINI::instold, Load::Required),
    Flag(setting::kStartMinimised, &TAVELINI::startMinimised),
    Flag(setting::kLoadAllFonts, &TAVELINI::loadAllFonts),
    Flag(setting::kRlf, &TAVELINI::rlf),
    // The editor's, SMTP mailer's and clip art browser's copies only read it (as "showSplash").
    Flag(setting::kShowSplash, &TAVELINI::ShowSplash, Load::IfExists, Save::Always, 0,
         kEditor | kSmtp | kClipArt),
    Text(setting::kTavelHome, &TAVELINI::TavelHome, 256, Load::IfExists, Save::IfNotEmpty),
    Flag(setting::kCnvRetHtml, &TAVELINI::CnvRetHtml),
    Flag(setting::kCnvAutoDetect, &TAVELINI::CnvAutoDetect),
    Number(setting::kRtcLastTgtEnc, &TAVELINI::RtcLastTgtEnc),
    Text(setting::kRtcLastDocDir, &TAVELINI::RtcLastDocDir, 256),
    Flag(setting::kAskStartUp, &TAVELINI::askStartUp),
    Text(setting::kVellumEXE, &TAVELINI::VellumEXE, 256, Load::NonEmpty, Save::IfNotEmpty),
    Text(setting::kUserHome, &TAVELINI::UserHome, 256, Load::Never, Save::IfNotEmpty,
         kEditor | kSmtp | kClipArt),
    Flag(setting::kNewTa, &TAVELINI::newTa),
    Text(setting::kFLoadEncodings, &TAVELINI::fLoadEncodings, 10),
    Number(setting::kNwSrcLang, &TAVELINI::nwSrcLang),
    Number(setting::kNwDstLang, &TAVELINI::nwDstLang),
    Flag(setting::kBShowNamesInTamil, &TAVELINI::bShowNamesInTamil, Load::IfExists, Save::Always,
         kOlderCopies | kClipArt),
    Text(setting::kEMFEditor, &TAVELINI::EMFEditor, 256, Load::IfExists, Save::Always,
         kOlderCopies | kClipArt),
    Text(setting::kComPort, &TAVELINI::ComPort, 8, Load::IfExists, Save::Always, kOlderCopies | kClipArt),
    Number(setting::kComType, &TAVELINI::ComType, Load::IfExists, kOlderCopies | kClipArt),
    // The web mailer's copy knows this one under the name "NuvoFontSize" (see StoredName).
    Number(setting::kNuvoMailerFontSize, &TAVELINI::NuvoMailerFontSize, Load::IfExists,
           kOlderCopies | kClipArt | kSms),
    Number(setting::kNuvoMailerProxyPort, &TAVELINI::NuvoMailerProxyPort, Load::IfExists,
           kWebMailer | kOlderCopies | kClipArt | kSms),
    Text(setting::kNuvoMailerProxyServer, &TAVELINI::NuvoMailerProxyServer, 256, Load::IfExists,
         Save::Always, kWebMailer | kOlderCopies | kClipArt | kSms),
    Flag(setting::kNuvoMailerSelfCopy, &TAVELINI::NuvoMailerSelfCopy, Load::IfExists, Save::Always,
         kWebMailer | kOlderCopies | kClipArt | kSms),
    Flag(setting::kKiosk, &TAVELINI::kiosk, Load::IfExists, Save::Never, kOlderCopies),
};

// The "kbd" sub-key, known to every copy.
constexpr Field kKeyboardFields[] = {
    Text(setting::kConso1stKey, &TAVELINI::conso1stKey, 50),
    Text(setting::kConso2ndKey, &TAVELINI::conso2ndKey, 50),
    Text(setting::kConso3rdKey, &TAVELINI::conso3rdKey, 50),
    Flag(setting::kUserKeyboard, &TAVELINI::userKeyboard),
};

std::string_view StoredName(const Field& field, SettingsCopy copy) {
  // The match is by member pointer, so renaming the setting constant does not affect it.
  if (copy == SettingsCopy::WebMailer && field.number == &TAVELINI::NuvoMailerFontSize) {
    return setting::kNuvoFontSize;
  }
  return field.name;
}

// Capacities count characters: code points of UTF-8 text, bytes of 8-bit text.
std::string CutToCapacity(std::string text, size_t capacity) {
  // Example: capacity 3 turns "abcdef" into "abc"; UTF-8 text of three two-byte letters with
  // capacity 2 keeps four bytes. Text that is not valid UTF-8 is cut by bytes.
  if (text.size() <= capacity) return text;
  if (!IsValidUtf8(text)) {
    text.resize(capacity);
    return text;
  }
  size_t pos = 0;
  // Each step moves pos past one code point, so pos ends at the byte after the last kept
  // character.
  for (size_t n = 0; n < capacity && pos < text.size(); ++n) DecodeUtf8(text, pos);
  text.resize(pos);
  return text;
}

Status LoadField(TAVELINI& settings, const Field& field, std::string_view name,
                 const Registry& reg, std::string_view key) {
  // Never fields keep whatever the member holds; UserHome is set later in Load from the platform.
  if (field.load == Load::Never) return Ok();
  const bool exists = reg.ValueExists(key, name);
  // A missing IfExists value leaves the member unchanged; a missing NonEmpty value takes the
  // default program name.
  if (!exists && (field.load == Load::IfExists || field.load == Load::NonEmpty)) {
    if (field.load == Load::NonEmpty) settings.*field.text = std::string(kDefaultVellum);
    return Ok();
  }
  // Load::Always on a number or flag falls through to a real read, so a missing one fails like
  // Required.
  if (!exists && field.load == Load::Always && field.text != nullptr) {
    settings.*field.text = std::string();
    return Ok();
  }
  // Required values, and any present value, are read for real: a missing or mistyped one
  // is the registry's error.
  if (field.text != nullptr) {
    auto text = reg.ReadString(key, name);
    if (!text) return text.error();
    std::string value = CutToCapacity(std::move(text.value()), field.capacity);
    // An empty stored value of a NonEmpty field also takes the default.
    if (field.load == Load::NonEmpty && value.empty()) value = std::string(kDefaultVellum);
    settings.*field.text = std::move(value);
  } else {
    auto number = reg.ReadInteger(key, name);
    if (!number) return number.error();
    if (field.flag != nullptr) {
      // Flags are stored as integers; any non-zero value reads as true.
      settings.*field.flag = number.value() != 0;
    } else {
      settings.*field.number = number.value();
    }
  }
  return Ok();
}

void AddProblems(std::vector<SettingsMessage>& messages, const Registry& reg) {
  // Registry problems become messages titled "Tavel INI"; they never make Load fail.
  for (const std::string& p : reg.problems()) messages.push_back({std::string(kTitle), p});
}

}  // namespace

// Example: 9901 reads as 3, and both 9900 and 9905 read as 0; every other value passes through
// unchanged, so a second call changes nothing.
int32_t ConvertOldKbdType(int32_t stored) {
  switch (stored) {
    case 9900:
    case 9905: return 0;
    case 9901: return 3;
    case 9902: return 5;
    case 9903: return 4;
    case 9904: return 2;
    default: return stored;
  }
}

// Example: from the machine key 0 gives 1 and 1 gives 6; from the user key 0 gives 1 and 1 stays
// 1; other values pass through. Load applies it once per read.
int32_t ConvertCharSet(int32_t stored, bool fromMachine) {
  // Machine-wide values come from installers that numbered encodings the old way.
  if (fromMachine) {
    if (stored == 0) return 1;
    if (stored == 1) return 6;
  }
  return stored == 0 ? 1 : stored;
}

Result<TAVELINI> TAVELINI::Create(SettingsCopy copy) {
  TAVELINI settings(copy);
  // A failed load returns its error and drops the partly filled object.
  if (auto ok = settings.Load(); !ok) return ok.error();
  return settings;
}

Status TAVELINI::Load() {
  // Cleared so each load reports only its own problems.
  messages.clear();
  const unsigned me = Bit(copy_);

  Registry user = Registry::Open(Root::CurrentUser);
  AddProblems(messages, user);
  std::optional<Registry> machine;
  const Registry* source = &user;
  // The user's key wins whenever it exists, complete or not; the machine's registry is opened only
  // otherwise.
  if (user.KeyExists(kSettingsKey)) {
    fromMachine = false;
  } else {
    machine = Registry::Open(Root::LocalMachine);
    AddProblems(messages, *machine);
    source = &*machine;
  }

  if (source->KeyExists(kSettingsKey)) {
    for (const Field& field : kFields) {
      // Fields unknown to this copy are not read and keep the member's value.
      if (field.unknown_to & me) continue;
      // The first failing field stops the load with its error; fields before it are already set
      // and loaded keeps its earlier value.
      if (auto ok = LoadField(*this, field, StoredName(field, copy_), *source, kSettingsKey);
          !ok) {
        return ok;
      }
    }
    // The conversions run after every field is read, on whatever the members then hold, including
    // values left from before when the registry had none.
    KbdType = ConvertOldKbdType(KbdType);
    CharSet = ConvertCharSet(CharSet, fromMachine);
    loaded = true;
    // Keyboard fields are read by every copy after loaded is set, so an error here returns with
    // loaded already true.
    for (const Field& field : kKeyboardFields) {
      if (auto ok = LoadField(*this, field, field.name, *source, kKeyboardKey); !ok) return ok;
    }
  } else {
    // With no settings key anywhere, no field is read and Load still succeeds, with loaded false.
    loaded = false;
  }

  // The folders are filled whether or not a settings key was found; an unknown home folder is
  // reported only as a message.
  if (platform::FindHomeFolder()) {
    UserHome = platform::DefaultUserHome().string();
    DocumentsFolder = platform::PersonalFolder().string();
    StartupFolder = platform::StartupFolder().string();
  } else {
    messages.push_back({std::string(kTitle), "Error Reading AppData"});
  }
  return Ok();
}

Status TAVELINI::Save() {
  messages.clear();
  saveErrorDetail.clear();
  const unsigned me = Bit(copy_);

  Changes changes;
  // The key is created first in the batch, so the values below always have a key to go into.
  changes.CreateKey(kSettingsKey);
  auto write = [&](const Field& field, std::string_view key) {
    const std::string_view name = StoredName(field, copy_);
    if (field.text != nullptr) {
      // An empty TavelHome, VellumEXE or UserHome is not written, so any stored value stays.
      if (field.save == Save::IfNotEmpty && (this->*field.text).empty()) return;
      changes.WriteString(key, name, this->*field.text);
    } else if (field.flag != nullptr) {
      changes.WriteBool(key, name, this->*field.flag);
    } else {
      changes.WriteInteger(key, name, this->*field.number);
    }
  };
  for (const Field& field : kFields) {
    // Copies to which a field is unknown or read-only skip it: the editor's copy, for example,
    // writes no ShowSplash, UserHome or Country.
    if ((field.unknown_to | field.read_only_to) & me || field.save == Save::Never) continue;
    write(field, kSettingsKey);
  }
  // The keyboard values are written by every copy.
  for (const Field& field : kKeyboardFields) write(field, kKeyboardKey);

  Registry user = Registry::Open(Root::CurrentUser);
  // All writes go in one Apply on the current user's registry, even when the settings were loaded
  // from the machine's; on failure loaded becomes false and the registry's message is kept in
  // saveErrorDetail.
  if (auto saved = user.Apply(changes); !saved) {
    saveErrorDetail = saved.error().message;
    loaded = false;
    return Error{"Error Writing Default Values"};
  }
  // The save itself succeeded; a non-empty backup path only adds a message.
  if (!user.last_backup().empty()) {
    messages.push_back({std::string(kTitle),
                        "The settings file was damaged; its old copy is kept as " +
                            user.last_backup().string()});
  }
  return Ok();
}

}  // namespace tavel
