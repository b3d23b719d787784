// The find and replace window: shown modally by the editor, it reports the button that
// closed it; the editor does the searching.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavel::editor {

class TFindReplaceForm : public QDialog {
  Q_OBJECT
 public:
  enum class Button { kCancel, kFindNext, kReplace, kReplaceAll };

  explicit TFindReplaceForm(QWidget* parent = nullptr);

  // Shows the replace field and buttons, or hides them for a plain search.
  void SetReplacing(bool replacing);
  // The fields' font (by the engine's encoding) and the encoding's name.
  void SetTamilFont(const QFont& font);
  void SetEncodingName(const QString& name);

  QString findText() const;
  QString replaceText() const;
  void SetFindText(const QString& text);
  bool wholeWords() const;
  bool fromTop() const;

  // Runs the window modally and tells which button closed it.
  Button Ask();
  Button closedBy() const { return closedBy_; }

 private:
  void CloseWith(Button button);

  QLineEdit* findText_ = nullptr;
  QLineEdit* replaceText_ = nullptr;
  QLabel* replaceLabel_ = nullptr;
  QCheckBox* wholeWords_ = nullptr;
  QRadioButton* fromCursor_ = nullptr;
  QRadioButton* fromTop_ = nullptr;
  QPushButton* findNext_ = nullptr;
  QPushButton* replace_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
  QLabel* charSet_ = nullptr;
  Button closedBy_ = Button::kCancel;
};

}  // namespace tavel::editor
