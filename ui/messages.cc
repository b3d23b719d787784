/*
 * Turns a MessageRequest into a QMessageBox and shows it through a replaceable MessageBoxes.
 * Messages() returns the pointer Current() holds, which starts at a Qt implementation. That
 * implementation builds the box with MakeMessageBox, runs it modally and maps the pressed standard
 * button back to a MessageAnswer. ScopedMessageBoxes swaps the pointer for its lifetime, and
 * ShowMessage and ShowError send requests through it, so an installed replacement sees them.
 */
#include "ui/messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace tavel::ui {
namespace {

QMessageBox::Icon IconFor(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation: return QMessageBox::Information;
    case MessageIcon::kWarning: return QMessageBox::Warning;
    case MessageIcon::kError: return QMessageBox::Critical;
    case MessageIcon::kQuestion: return QMessageBox::Question;
    case MessageIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonOf {
  MessageAnswer answer;
  QMessageBox::StandardButton button;
};
// Show reads this to turn the button code that exec returns into an answer; only these four
// buttons are mapped.
constexpr ButtonOf kButtons[] = {{MessageAnswer::kOk, QMessageBox::Ok},
                                 {MessageAnswer::kCancel, QMessageBox::Cancel},
                                 {MessageAnswer::kYes, QMessageBox::Yes},
                                 {MessageAnswer::kNo, QMessageBox::No}};

QMessageBox::StandardButtons ButtonsFor(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk: return QMessageBox::Ok;
    case MessageButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only for values outside the enum, and gives a single Ok button.
  return QMessageBox::Ok;
}

class QtMessageBoxes : public MessageBoxes {
 public:
  MessageAnswer Show(const MessageRequest& request, QWidget* parent) override {
    QMessageBox* box = MakeMessageBox(request, parent);
    // The box is deleted explicitly after exec, so it must not also delete itself on close.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    const int chosen = box->exec();
    delete box;
    for (const auto& b : kButtons) {
      if (chosen == b.button) return b.answer;
    }
    // Any code not found in kButtons falls back to EscapeAnswer for the request's buttons.
    return EscapeAnswer(request.buttons);
  }
};

MessageBoxes*& Current() {
  static QtMessageBoxes qtBoxes;
  // Returned by reference so that ScopedMessageBoxes can overwrite it and later restore it.
  static MessageBoxes* current = &qtBoxes;
  return current;
}

}  // namespace

QMessageBox* MakeMessageBox(const MessageRequest& request, QWidget* parent) {
  auto* box = new QMessageBox(IconFor(request.icon), QString::fromStdString(request.title),
                              QString::fromStdString(request.text), ButtonsFor(request.buttons), parent);
  box->setObjectName("MessageBox");
  // The request text is shown literally and is not parsed as rich text.
  box->setTextFormat(Qt::PlainText);
  // Ok or Yes is the default button, as the suite's boxes have it.
  box->setDefaultButton(ButtonsFor(request.buttons).testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                               : QMessageBox::Ok);
  return box;
}

MessageBoxes& Messages() { return *Current(); }

// Nested scopes restore the right pointer only if they are destroyed in reverse order of
// construction.
ScopedMessageBoxes::ScopedMessageBoxes(MessageBoxes& boxes) : previous_(Current()) { Current() = &boxes; }

ScopedMessageBoxes::~ScopedMessageBoxes() { Current() = previous_; }

MessageAnswer ShowMessage(const MessageRequest& request, QWidget* parent) {
  return Messages().Show(request, parent);
}

void ShowError(const std::string& title, const std::string& text, QWidget* parent) {
  ShowMessage({title, text, MessageIcon::kError, MessageButtons::kOk}, parent);
}

}  // namespace tavel::ui
