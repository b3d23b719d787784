/*
 * Converts between the stored settings and the setup page's controls. List positions map to
 * keyboard and encoding numbers, and the font grid maps to and from a string of '0' and '1'.
 * FieldsFrom fills the fields and ApplySetup carries them back, cutting texts on the way.
 */
#include "panel/core/setup_page.h"

namespace tavel::panel {

namespace {

// Cuts UTF-8 text after `chars` characters, never inside one.
std::string Cut(std::string_view text, int chars) {
  size_t end = 0;
  // n counts character starts (bytes that are not 10xxxxxx continuation bytes). The loop stops at
  // the start of character chars+1. For "aéb" (61 C3 A9 62) and chars 2 it breaks at byte 3,
  // giving "aé"; shorter text is returned whole.
  for (int n = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && n++ == chars) break;
  }
  return std::string(text.substr(0, end));
}

// The Tamil name holds Tavel bytes, not UTF-8, so it is cut by byte count.
std::string CutBytes(std::string_view text, int bytes) {
  return std::string(text.substr(0, static_cast<size_t>(bytes)));
}

}  // namespace

int EncodingForPosition(int position) {
  if (position >= 0 && position <= 6) return position + 1;
  if (position == 7) return 9;
  if (position == 8) return 8;
  return -1;
}

int PositionForEncoding(int encoding) {
  // Searches the list positions for the number, so an encoding without a list item gives -1.
  for (int p = 0; p < static_cast<int>(kEncodingItems.size()); ++p) {
    if (EncodingForPosition(p) == encoding) return p;
  }
  return -1;
}

bool AsksToSave(Page current, Page target, bool modified) {
  // Only these two pages hold editable settings. Moving between them does not ask.
  const auto editing = [](Page p) { return p == Page::kSetup || p == Page::kFonts; };
  return modified && editing(current) && !editing(target);
}

FontChoice FontChoiceFrom(std::string_view loadEncodings) {
  FontChoice choice{};
  // A short string leaves the remaining rows unchosen and extra characters are ignored. Any
  // character other than '1' is unchosen.
  for (size_t i = 0; i < choice.size() && i < loadEncodings.size(); ++i) choice[i] = loadEncodings[i] == '1';
  return choice;
}

std::string LoadEncodingsFrom(const FontChoice& choice) {
  std::string text;
  for (bool chosen : choice) text += chosen ? '1' : '0';
  return text;
}

SetupFields FieldsFrom(const TAVELINI& s) {
  SetupFields f;
  f.nameEnglish = s.NameEnglish;
  f.nameTamil = s.NameTamil;
  f.email = s.EmailAddress;
  // A stored keyboard outside the list shows as no choice (-1), which ApplySetup then leaves
  // unchanged.
  f.keyboardPosition = s.KbdType >= 0 && s.KbdType < static_cast<int>(kKeyboardItems.size()) ? s.KbdType : -1;
  f.encodingPosition = PositionForEncoding(s.CharSet);
  f.startMinimised = s.startMinimised;
  f.hideSplash = !s.ShowSplash;
  f.newTa = s.newTa;
  return f;
}

void ApplySetup(const SetupFields& f, TAVELINI& s) {
  s.NameEnglish = Cut(f.nameEnglish, kMaxFieldChars);
  s.NameTamil = CutBytes(f.nameTamil, kMaxFieldChars);
  s.EmailAddress = Cut(f.email, kMaxFieldChars);
  // The mail server is overwritten with the fixed one whatever was stored.
  s.SmtpServer = std::string(kOutgoingMailServer);
  if (f.keyboardPosition >= 0 && f.keyboardPosition < static_cast<int>(kKeyboardItems.size())) {
    s.KbdType = f.keyboardPosition;
  }
  // An unchosen or unknown position maps to -1 and keeps the stored encoding.
  if (const int encoding = EncodingForPosition(f.encodingPosition); encoding > 0) s.CharSet = encoding;
  // Every "Ok" clears instold and sets loadAllFonts, whatever the fields hold.
  s.instold = false;
  s.loadAllFonts = true;
  s.startMinimised = f.startMinimised;
  s.ShowSplash = !f.hideSplash;
  s.newTa = f.newTa;
}

}  // namespace tavel::panel
