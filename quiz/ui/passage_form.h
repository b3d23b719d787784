// The passage editor: the reading passage's text and title, kept as part of the document.
#pragma once

#include <QMainWindow>

#include <functional>

#include "quiz/core/quiz_document.h"

class QLineEdit;
class QTextEdit;

namespace tavel::quiz {

class TForm2 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Shows a document's passage without counting it as an edit.
  void SetPassage(const QuizPassage& passage);
  QuizPassage passage() const;

  // Called after every edit of the text or title.
  std::function<void()> onChanged;
  // The text file dialogs (`save` for saving); an empty answer cancels. Tests replace it.
  std::function<QString(bool save)> chooseFile;

  void SaveTextClick();
  void OpenTextClick();
  void SaveAndCloseClick();

 private:
  void Changed();

  QTextEdit* memPassage_ = nullptr;
  QLineEdit* edTitle_ = nullptr;
  bool filling_ = false;
};

}  // namespace tavel::quiz
