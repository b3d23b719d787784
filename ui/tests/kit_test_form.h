// A window built only from the kit, as a window program of the suite builds its own: one
// field per encoding holding Tamil, a memo, links, the about box, a question and a
// companion program. Tests drive it; the screenshot tour shows it.
#pragma once

#include <QWidget>

#include "settings/tavelini.h"

class QLineEdit;
class QTextEdit;

namespace tavel::ui {

class TKitTestForm : public QWidget {
  Q_OBJECT
 public:
  explicit TKitTestForm(TAVELINI& settings, QWidget* parent = nullptr);

  // The field of an encoding (1 Tavel ... 6 Unicode Tamil).
  QLineEdit* field(int encoding) const;
  QTextEdit* memo() const { return memo_; }

  void btnAboutClick();
  void btnAskClick();
  void btnSaveClick();
  void btnEditorClick();

 private:
  TAVELINI& settings_;
  QLineEdit* fields_[7] = {};
  QTextEdit* memo_ = nullptr;
};

// The sample text of the window's fields, as UTF-8.
inline constexpr char kKitSampleText[] = "வணக்கம், தமிழ் கொடை!";

}  // namespace tavel::ui
