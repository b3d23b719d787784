// What the control panel's main window decides: the setup page's lists and their mapping to
// layout and encoding numbers, the pages and when leaving one asks to save, the font grid,
// and what "Ok" takes over into the settings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/tavelini.h"

namespace tavel::panel {

inline constexpr std::array<std::string_view, 8> kKeyboardItems = {
    "Quorel Tavel Keyboard",  "Tamil99 Keyboard",        "TamilNet97 Keyboard",  "Mylai Keyboard",
    "New Typewriter Keyboard", "Old Typewriter Keyboard", "Tavel Indic Keyboard", "Quorel-6 Keyboard"};

// The two TamilNet items end with a blank, as the list has always shown them.
inline constexpr std::array<std::string_view, 9> kEncodingItems = {
    "Tavel Character Set",
    "TSCII 1.7 Character Set",
    "TAB - TamilNet99 Bilingual ",
    "TAM - TamilNet99 Monolingual ",
    "Quorel 6.0 (Old) Character Set",
    "Unicode Tamil Character Set",
    "Unicode Devanagari Character Set",
    "Unicode Malayalam Character Set",
    "Unicode Telugu Character Set"};

// Encoding list position <-> encoding number: positions 0-6 are encodings 1-7, Malayalam
// (position 7) is 9 and Telugu (position 8) is 8. -1 for what the list does not have.
int EncodingForPosition(int position);
int PositionForEncoding(int encoding);

enum class Page { kCollapsed = 0, kSetup = 1, kFonts = 7 };

// Leaving the setup or font page for another page with unsaved edits asks to save.
bool AsksToSave(Page current, Page target, bool modified);

inline constexpr std::array<std::string_view, 6> kFontFamilies = {
    "TSCu_* (TSCII & Unicode Fonts)", "Tv_* (Tavel Fonts)", "TAB_* (TAB Fonts)",
    "TAM_* (TAM Fonts)",              "AA_* (Quorel-6 Fonts)", "TA_* (Unicode Only Fonts)"};
using FontChoice = std::array<bool, kFontFamilies.size()>;

// Row i is chosen when character i of "fLoadEncodings" is '1'.
FontChoice FontChoiceFrom(std::string_view loadEncodings);
std::string LoadEncodingsFrom(const FontChoice& choice);

// What the setup page's controls hold when "Ok" takes them over.
struct SetupFields {
  std::string nameEnglish;
  std::string nameTamil;  // Tavel bytes
  std::string email;
  int keyboardPosition = 0;
  int encodingPosition = 1;
  bool startMinimised = false;
  bool hideSplash = false;
  bool newTa = true;
};

SetupFields FieldsFrom(const TAVELINI& settings);
// "Ok" of the setup page: the fields into the settings (texts cut to 100 characters).
// A list without a choice keeps the stored value.
void ApplySetup(const SetupFields& fields, TAVELINI& settings);

inline constexpr std::string_view kOutgoingMailServer = "mail.tavel.example.org";
inline constexpr int kMaxFieldChars = 100;

inline constexpr std::string_view kSaveQuestion = "Do you want to save your Setup ?";
inline constexpr std::string_view kSaveTitle = "Tavel Setup";
inline constexpr std::string_view kRestartMessage = "Changes will take effect the next time Tavel starts";
inline constexpr std::string_view kFontGridHint = "Click on the cells to select or deselect fonts";

}  // namespace tavel::panel
