// Message boxes of the suite: every window asks through Messages(), which shows a
// QMessageBox; tests put their own MessageBoxes in place and answer without a dialog.
#pragma once

#include <QString>

#include "ui/core/message.h"

class QMessageBox;
class QWidget;

namespace tavel::ui {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box over `parent` (may be null) and returns the user's answer.
  virtual MessageAnswer Show(const MessageRequest& request, QWidget* parent) = 0;
};

// The boxes in use: a modal QMessageBox unless something else was installed.
MessageBoxes& Messages();

// Puts `boxes` in place for its lifetime; the previous ones come back afterwards.
class ScopedMessageBoxes {
 public:
  explicit ScopedMessageBoxes(MessageBoxes& boxes);
  ~ScopedMessageBoxes();
  ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
  ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

 private:
  MessageBoxes* previous_;
};

// Shorthands.
MessageAnswer ShowMessage(const MessageRequest& request, QWidget* parent = nullptr);
void ShowError(const std::string& title, const std::string& text, QWidget* parent = nullptr);

// The QMessageBox a request makes, not yet shown (for the modal box and for pictures).
QMessageBox* MakeMessageBox(const MessageRequest& request, QWidget* parent);

}  // namespace tavel::ui
