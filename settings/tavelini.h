// TAVELINI: the settings every program of the suite shares, the in-memory image of the
// registry key "\software\quorel systems\quorel9\ini" of the current user (and its "kbd"
// sub-key of user-defined consonant keys).
//
//   auto settings = tavel::TAVELINI::Create();   // defaults, then Load
//   if (!settings) { show settings.error().message; }
//   settings->KbdType = 1;
//   if (auto saved = settings->Save(); !saved) { show saved.error().message; }
//
// Nothing here shows anything: errors come back as values and `messages` collects what
// the last Load or Save has to tell the user, for the window to show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/names.h"
#include "tavel/result.h"

namespace tavel {

// Each program carries its own copy of the settings class; older copies know fewer values,
// load and save only those, and leave the others in the key as they are.
enum class SettingsCopy {
  ControlPanel,       // knows every value
  WebMailer,          // keeps the body size as "NuvoFontSize"; no proxy or self-copy values
  RichTextConverter,
  RichTextEditor,
  SmtpMailer,
  ClipArtBrowser,
  SmsConsole,
};

struct SettingsMessage {
  std::string title;
  std::string text;
};

class TAVELINI {
 public:
  // Every field at its default; the registry is not read.
  explicit TAVELINI(SettingsCopy copy = SettingsCopy::ControlPanel) : copy_(copy) {}

  // Defaults, then Load. An error (a settings key without "CharSet" or "instold", a value
  // of the wrong type) means the settings could not be constructed.
  static Result<TAVELINI> Create(SettingsCopy copy = SettingsCopy::ControlPanel);

  // Reads the current user's key, or the machine-wide key when the user has none, then
  // recomputes the folders. Unreadable parts of the registry files and a failure to find
  // the user's folders are added to `messages`, not errors.
  Status Load();

  // Writes every value this copy knows to the current user's key in one save. Error:
  // "Error Writing Default Values" (the cause in `saveErrorDetail`); `loaded` is then false.
  Status Save();

  SettingsCopy copy() const { return copy_; }

  // Values of the key. Text capacities (in characters) apply on loading.
  std::string NameEnglish;                       // 100
  std::string NameTamil;                         // 100, Tavel encoding
  std::string EmailAddress;                      // 100
  std::string SmtpServer;                        // 100
  std::string Country;                           // 50
  std::string City;                              // 50
  std::string PhoneNo;                           // 20
  int32_t KbdType = 0;                           // keyboard layout number
  int32_t CharSet = 2;                           // encoding number
  bool instold = false;
  bool startMinimised = false;
  bool loadAllFonts = false;
  bool rlf = true;                               // install the fonts again at the next start
  bool ShowSplash = true;
  std::string TavelHome;                         // 256, saved when not empty
  bool CnvRetHtml = true;
  bool CnvAutoDetect = true;
  int32_t RtcLastTgtEnc = 0;
  std::string RtcLastDocDir;                     // 256
  bool askStartUp = true;
  std::string VellumEXE = "VellumWeb.exe";       // 256, an empty stored value loads as default
  std::string UserHome;                          // 256, always AppData + "/Quorel" on loading
  bool newTa = true;
  std::string fLoadEncodings = "111111";         // 10
  int32_t nwSrcLang = 0;
  int32_t nwDstLang = 1;
  bool bShowNamesInTamil = false;
  std::string EMFEditor;                         // 256
  std::string ComPort = "COM1";                  // 8
  int32_t ComType = -1;
  int32_t NuvoMailerFontSize = 12;
  int32_t NuvoMailerProxyPort = -1;
  std::string NuvoMailerProxyServer;             // 256
  bool NuvoMailerSelfCopy = false;
  bool kiosk = false;                            // read, never saved

  // Sub-key "kbd".
  std::string conso1stKey;                       // 50
  std::string conso2ndKey;                       // 50
  std::string conso3rdKey;                       // 50
  bool userKeyboard = false;

  // Computed on loading, not stored.
  std::string DocumentsFolder;
  std::string StartupFolder;

  bool loaded = false;       // the key was found and read
  bool fromMachine = true;   // the current user had no key: machine-wide values or defaults

  std::vector<SettingsMessage> messages;
  std::string saveErrorDetail;

 private:
  SettingsCopy copy_;
};

// Layout numbers kept by earlier versions, and the machine-wide encoding numbering.
int32_t ConvertOldKbdType(int32_t stored);
int32_t ConvertCharSet(int32_t stored, bool fromMachine);

}  // namespace tavel
