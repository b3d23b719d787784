// The quiz's properties: title, author, the introduction and whether it is shown.
#pragma once

#include <QWidget>

#include <functional>

#include "quiz/core/quiz_document.h"

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace tavel::quiz {

class TPropsForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPropsForm(QWidget* parent = nullptr);

  // Shows a document's properties without counting it as an edit.
  void SetProperties(const QuizProperties& properties);
  QuizProperties properties() const;

  // Called after every change.
  std::function<void()> onChanged;

 private:
  void Changed();

  QLineEdit* txtTitle_ = nullptr;
  QLineEdit* txtAuthorName_ = nullptr;
  QLineEdit* txtAuthorEmail_ = nullptr;
  QCheckBox* cbNeedIntro_ = nullptr;
  QTextEdit* memIntro_ = nullptr;
  bool filling_ = false;
};

}  // namespace tavel::quiz
