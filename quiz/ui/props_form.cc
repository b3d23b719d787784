/*
 * A separate window holding the quiz's title, author name, author e-mail, introduction and whether
 * the introduction is shown. The title, author and introduction fields use the kTscii font and
 * pass through the encoded-text conversion. The e-mail is set with fromLatin1 and read back with
 * toStdString instead. A change in any of the five fields reaches Changed, which calls onChanged
 * unless SetProperties is filling them. The Ok button and Escape both hide the window.
 */
#include "quiz/ui/props_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "ui/text8.h"

namespace tavel::quiz {
namespace {

// Gives a new widget its object name and uses the hint as both tool tip and status tip. It returns
// the same pointer, so it can wrap a `new` expression directly.
template <typename Field>
Field* Named(Field* field, const char* name, const char* hint) {
  field->setObjectName(name);
  field->setToolTip(hint);
  field->setStatusTip(hint);
  return field;
}

}  // namespace

// The Qt::Window flag makes the form a window of its own even when it has a parent.
TPropsForm::TPropsForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TPropsForm");
  const QFont tamil = ui::FontForEncoding(engine::kTscii);
  txtTitle_ = Named(new QLineEdit, "txtTitle", "Enter title of test");
  txtAuthorName_ = Named(new QLineEdit, "txtAuthorName", "Enter name of author");
  txtAuthorEmail_ = Named(new QLineEdit, "txtAuthorEmail", "Enter email address of author");
  cbNeedIntro_ = Named(new QCheckBox("அறிமுகம் காட்டுக (&S)"), "cbNeedIntro",
                       "Check if intro must be shown in quiz");
  memIntro_ = Named(new QTextEdit, "memIntro", "Type an introduction");
  memIntro_->setAcceptRichText(false);
  // With this set, Tab moves on to the Ok button instead of typing a tab into the introduction.
  memIntro_->setTabChangesFocus(true);
  // Only the three Tamil text fields get the kTscii font; the e-mail field and the check box keep
  // the default font. The casts give the initializer list a single element type.
  for (QWidget* field : {static_cast<QWidget*>(txtTitle_), static_cast<QWidget*>(txtAuthorName_),
                         static_cast<QWidget*>(memIntro_)}) {
    field->setFont(tamil);
  }

  auto* form = new QFormLayout;
  // QFormLayout turns each caption into a label whose buddy is the row's field, so the "&"
  // mnemonics move the focus.
  form->addRow("தலைப்பு (&T):", txtTitle_);
  form->addRow("ஆசிரியர் (&A):", txtAuthorName_);
  form->addRow("மின்னஞ்சல் (&E):", txtAuthorEmail_);
  form->addRow(QString(), cbNeedIntro_);
  form->addRow("அறிமுகம் (&I):", memIntro_);
  auto* ok = new QPushButton("Ok");
  ok->setObjectName("btnOk");
  // As the default button, Ok is pressed when Enter is hit in a line edit.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(buttons);

  // Every field, the check box included, is wired to Changed, so any change to the properties
  // raises onChanged.
  connect(txtTitle_, &QLineEdit::textChanged, this, &TPropsForm::Changed);
  connect(txtAuthorName_, &QLineEdit::textChanged, this, &TPropsForm::Changed);
  connect(txtAuthorEmail_, &QLineEdit::textChanged, this, &TPropsForm::Changed);
  connect(cbNeedIntro_, &QCheckBox::toggled, this, &TPropsForm::Changed);
  connect(memIntro_, &QTextEdit::textChanged, this, &TPropsForm::Changed);
  resize(520, 400);
}

void TPropsForm::SetProperties(const QuizProperties& p) {
  // filling_ keeps the five change signals that these setters emit from reaching onChanged while a
  // document is shown.
  filling_ = true;
  ui::SetEncodedText(txtTitle_, p.title, engine::kTscii);
  ui::SetEncodedText(txtAuthorName_, p.author_name, engine::kTscii);
  txtAuthorEmail_->setText(QString::fromLatin1(p.author_email));
  cbNeedIntro_->setChecked(p.show_introduction);
  ui::SetEncodedText(memIntro_, p.introduction, engine::kTscii);
  filling_ = false;
}

// Builds the properties anew from the widgets on every call; nothing is cached between calls.
QuizProperties TPropsForm::properties() const {
  QuizProperties p;
  p.title = ui::EncodedText(txtTitle_, engine::kTscii);
  p.author_name = ui::EncodedText(txtAuthorName_, engine::kTscii);
  p.author_email = txtAuthorEmail_->text().toStdString();
  p.show_introduction = cbNeedIntro_->isChecked();
  p.introduction = ui::EncodedText(memIntro_, engine::kTscii);
  return p;
}

void TPropsForm::Changed() {
  if (!filling_ && onChanged) onChanged();
}

}  // namespace tavel::quiz
