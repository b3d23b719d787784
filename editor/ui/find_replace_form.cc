/*
 * Builds the find-and-replace dialog and records which button closed it. Each of the four buttons
 * calls CloseWith, which stores the button in closedBy_ and ends the modal loop with accept or
 * reject. Ask resets closedBy_, puts the focus on the search field and runs exec; the caller then
 * reads the button and the field values through the getters. SetReplacing, SetTamilFont and
 * SetEncodingName change the same window between runs.
 */
#include "editor/ui/find_replace_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavel::editor {

TFindReplaceForm::TFindReplaceForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindReplaceForm"));
  setWindowTitle(tr("Find"));

  findText_ = new QLineEdit(this);
  findText_->setObjectName(QStringLiteral("findText"));
  replaceText_ = new QLineEdit(this);
  replaceText_->setObjectName(QStringLiteral("replaceText"));
  auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
  // With the buddy set, the label's Alt mnemonic moves the focus into the field.
  findLabel->setBuddy(findText_);
  replaceLabel_ = new QLabel(tr("Re&place with:"), this);
  replaceLabel_->setBuddy(replaceText_);
  auto* fields = new QFormLayout;
  fields->addRow(findLabel, findText_);
  fields->addRow(replaceLabel_, replaceText_);

  wholeWords_ = new QCheckBox(tr("&Whole words only"), this);
  wholeWords_->setObjectName(QStringLiteral("WholeWords"));
  auto* from = new QGroupBox(tr("Search From :"), this);
  // The two radio buttons share the group box as parent, so Qt makes them exclusive; Cursor
  // Position is the start choice.
  fromCursor_ = new QRadioButton(tr("C&ursor Position"), from);
  fromCursor_->setObjectName(QStringLiteral("RadioButtonCurPos"));
  fromCursor_->setChecked(true);
  fromTop_ = new QRadioButton(tr("&Top"), from);
  fromTop_->setObjectName(QStringLiteral("RadioButtonTop"));
  auto* fromLayout = new QHBoxLayout(from);
  fromLayout->addWidget(fromCursor_);
  fromLayout->addWidget(fromTop_);
  fromLayout->addStretch();

  // Empty until SetEncodingName gives it the encoding's name.
  charSet_ = new QLabel(this);
  charSet_->setObjectName(QStringLiteral("lbCharSet"));

  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addWidget(wholeWords_);
  left->addWidget(from);
  left->addStretch();
  left->addWidget(charSet_);

  findNext_ = new QPushButton(tr("&Find Next"), this);
  // As the default button, Find Next is pressed by Enter from either field.
  findNext_->setDefault(true);
  replace_ = new QPushButton(tr("&Replace"), this);
  replaceAll_ = new QPushButton(tr("Replace &All"), this);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {findNext_, replace_, replaceAll_, cancel}) buttons->addWidget(b);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(findNext_, &QPushButton::clicked, this, [this] { CloseWith(Button::kFindNext); });
  connect(replace_, &QPushButton::clicked, this, [this] { CloseWith(Button::kReplace); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { CloseWith(Button::kReplaceAll); });
  connect(cancel, &QPushButton::clicked, this, [this] { CloseWith(Button::kCancel); });
  // The search field is about 36 'x' characters wide in the dialog's font.
  findText_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
}

// adjustSize runs after the visibility changes, so the window shrinks or grows to fit the fields
// that are shown.
void TFindReplaceForm::SetReplacing(bool replacing) {
  replaceLabel_->setVisible(replacing);
  replaceText_->setVisible(replacing);
  replace_->setVisible(replacing);
  replaceAll_->setVisible(replacing);
  adjustSize();
}

void TFindReplaceForm::SetTamilFont(const QFont& font) {
  // Both fields take the font, so typed search and replace text is shown in the encoding's glyphs.
  findText_->setFont(font);
  replaceText_->setFont(font);
}

void TFindReplaceForm::SetEncodingName(const QString& name) { charSet_->setText(name); }
QString TFindReplaceForm::findText() const { return findText_->text(); }
QString TFindReplaceForm::replaceText() const { return replaceText_->text(); }
void TFindReplaceForm::SetFindText(const QString& text) { findText_->setText(text); }
bool TFindReplaceForm::wholeWords() const { return wholeWords_->isChecked(); }
bool TFindReplaceForm::fromTop() const { return fromTop_->isChecked(); }

TFindReplaceForm::Button TFindReplaceForm::Ask() {
  // Escape or the window's close button end the dialog through reject without calling CloseWith,
  // so this reset makes those report kCancel.
  closedBy_ = Button::kCancel;
  findText_->setFocus();
  // Selecting the old text lets new typing replace it.
  findText_->selectAll();
  exec();
  return closedBy_;
}

// Only Cancel rejects; the three action buttons accept, and the caller acts on closedBy_.
void TFindReplaceForm::CloseWith(Button button) {
  closedBy_ = button;
  if (button == Button::kCancel) {
    reject();
  } else {
    accept();
  }
}

}  // namespace tavel::editor
