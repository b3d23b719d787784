// Tamil typing in a program's own fields while the keyboard engine is not running: keys
// typed into a QLineEdit or QTextEdit go to the in-program composer, and its answer is
// applied exactly (erase so many characters before the caret, insert the text). One
// composer serves all the fields it is attached to, as one syllable runs across them.
#pragma once

#include <QObject>

#include "engine/in_program_composer.h"

class QLineEdit;
class QTextEdit;

namespace tavel::ui {

class ComposerInput : public QObject {
  Q_OBJECT
 public:
  ComposerInput(int encoding, int layout, QObject* parent = nullptr);

  void Attach(QLineEdit* field);
  void Attach(QTextEdit* field);

  // Off: keys reach the fields unchanged (the engine composes, or the user writes Latin).
  void SetActive(bool active);
  bool active() const { return active_; }
  void SetEncoding(int encoding);
  void SetLayout(int layout);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EndSyllable();
  QString Shown(std::string_view bytes) const;

  engine::InProgramComposer composer_;
  int encoding_;
  int layout_;
  bool active_ = true;
};

}  // namespace tavel::ui
