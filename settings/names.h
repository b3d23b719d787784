// The names of the suite's settings in the registry: the settings key, its "kbd" sub-key of
// user-defined consonant keys, and the values in them. Every program reads and writes them
// by these names, through TAVELINI or, where that is too heavy (the engine library), directly.
#pragma once

namespace tavel {

inline constexpr char kSettingsKey[] = "\\software\\quorel systems\\quorel9\\ini";
inline constexpr char kKeyboardKey[] = "\\software\\quorel systems\\quorel9\\kbd";

namespace setting {

// Values of kSettingsKey.
inline constexpr char kNameEnglish[] = "NameEnglish";
inline constexpr char kNameTamil[] = "NameTamil";
inline constexpr char kEmailAddress[] = "EmailAddress";
inline constexpr char kSmtpServer[] = "SmtpServer";
inline constexpr char kCountry[] = "Country";
inline constexpr char kCity[] = "City";
inline constexpr char kPhoneNo[] = "PhoneNo";
inline constexpr char kKbdType[] = "KbdType";
inline constexpr char kCharSet[] = "CharSet";
inline constexpr char kInstold[] = "instold";
inline constexpr char kStartMinimised[] = "startMinimised";
inline constexpr char kLoadAllFonts[] = "loadAllFonts";
inline constexpr char kRlf[] = "rlf";
inline constexpr char kShowSplash[] = "ShowSplash";
inline constexpr char kTavelHome[] = "TavelHome";
inline constexpr char kCnvRetHtml[] = "CnvRetHtml";
inline constexpr char kCnvAutoDetect[] = "CnvAutoDetect";
inline constexpr char kRtcLastTgtEnc[] = "RtcLastTgtEnc";
inline constexpr char kRtcLastDocDir[] = "RtcLastDocDir";
inline constexpr char kAskStartUp[] = "askStartUp";
inline constexpr char kVellumEXE[] = "VellumEXE";
inline constexpr char kUserHome[] = "UserHome";
inline constexpr char kNewTa[] = "newTa";
inline constexpr char kFLoadEncodings[] = "fLoadEncodings";
inline constexpr char kNwSrcLang[] = "nwSrcLang";
inline constexpr char kNwDstLang[] = "nwDstLang";
inline constexpr char kBShowNamesInTamil[] = "bShowNamesInTamil";
inline constexpr char kEMFEditor[] = "EMFEditor";
inline constexpr char kComPort[] = "ComPort";
inline constexpr char kComType[] = "ComType";
inline constexpr char kNuvoMailerFontSize[] = "NuvoMailerFontSize";
inline constexpr char kNuvoMailerProxyPort[] = "NuvoMailerProxyPort";
inline constexpr char kNuvoMailerProxyServer[] = "NuvoMailerProxyServer";
inline constexpr char kNuvoMailerSelfCopy[] = "NuvoMailerSelfCopy";
inline constexpr char kKiosk[] = "kiosk";
// The web mailer's own name for NuvoMailerFontSize.
inline constexpr char kNuvoFontSize[] = "NuvoFontSize";

// Values of kKeyboardKey.
inline constexpr char kConso1stKey[] = "conso1stKey";
inline constexpr char kConso2ndKey[] = "conso2ndKey";
inline constexpr char kConso3rdKey[] = "conso3rdKey";
inline constexpr char kUserKeyboard[] = "userKeyboard";

}  // namespace setting
}  // namespace tavel
