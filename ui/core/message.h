// A message box as the programs ask for it: what it says and which answers it offers.
// Windows hand these to the kit's MessageBoxes, which tests answer without a dialog.
#pragma once

#include <string>

namespace tavel::ui {

enum class MessageIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

struct MessageRequest {
  std::string title;  // UTF-8
  std::string text;   // UTF-8, lines separated by '\n'
  MessageIcon icon = MessageIcon::kInformation;
  MessageButtons buttons = MessageButtons::kOk;
};

// The answer a box gives when closed without a choice (Escape, the window's close button).
constexpr MessageAnswer EscapeAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk: return MessageAnswer::kOk;
    case MessageButtons::kYesNo: return MessageAnswer::kNo;
    default: return MessageAnswer::kCancel;
  }
}

// The suite's shared questions.

// A companion program is missing: may the user's browser open the download page?
MessageRequest NotInstalledQuestion(const std::string& title, const std::string& program);

}  // namespace tavel::ui
