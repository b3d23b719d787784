/*
 * Builds the kit's test window: one line edit per encoding, each holding the sample text converted
 * to that encoding, plus a TSCII memo, a help link and four buttons. The edits are kept in
 * fields_, indexed by encoding number, which field() and the click handlers read. btnSaveClick
 * writes the Tavel field into the settings passed in. The question and error boxes go through
 * ShowMessage and ShowError, so a test's installed message boxes answer them.
 */
#include "ui/tests/kit_test_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "ui/about_box.h"
#include "ui/companion.h"
#include "ui/core/tamil_text.h"
#include "ui/link_label.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::ui {
namespace {

// Indexed by encoding number; index 0 is unused because the loop starts at engine::kTavel.
constexpr const char* kFieldNames[] = {"", "edTavel", "edTscii", "edTab", "edTam", "edQuorel6", "edUnicode"};

QString Name(int encoding) {
  const auto name = engine::EncodingName(encoding);
  // The name is read as Latin-1 with an explicit length, so it needs no terminator.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TKitTestForm::TKitTestForm(TAVELINI& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  setObjectName("TKitTestForm");
  setWindowTitle(QStringLiteral("Tavel kit"));

  // The heading is spelled in Tavel bytes and read back through Caption for display.
  auto* heading = new QLabel(QString::fromStdString(Caption(*Utf8ToTamil("தமிழ் எழுதி", engine::kTavel))));
  heading->setObjectName("lblHeading");
  QFont big = heading->font();
  // Forty percent larger than the default; for example, 10 pt becomes 14 pt.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  heading->setFont(big);

  auto* form = new QFormLayout;
  for (int e = engine::kTavel; e <= engine::kUnicodeTamil; ++e) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(kFieldNames[e]);
    SetEncodedText(edit, *Utf8ToTamil(kKitSampleText, e), e);
    // Wide enough for the whole sample in this encoding's font, plus 24 pixels.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 24);
    auto* label = new QLabel(Name(e) + ":", this);
    label->setBuddy(edit);
    form->addRow(label, edit);
    // The loop fills every index from kTavel to kUnicodeTamil, which the seven slots of fields_
    // cover.
    fields_[e] = edit;
  }
  memo_ = new QTextEdit(this);
  memo_->setObjectName("memText");
  memo_->setAcceptRichText(false);
  SetEncodedText(memo_, *Utf8ToTamil("தமிழ் எழுத்து\nஒரு பத்தி, இரண்டு வரி.", engine::kTscii), engine::kTscii);
  auto* memoLabel = new QLabel(tr("&Memo (%1):").arg(Name(engine::kTscii)), this);
  memoLabel->setBuddy(memo_);
  form->addRow(memoLabel, memo_);

  auto* help = new LinkLabel(tr("Help"), QStringLiteral("https://tavel.example.org/help"), this);
  help->setObjectName("lblHelp");

  auto* buttons = new QHBoxLayout;
  auto* about = Button("btnAbout", tr("&About"), this);
  auto* ask = Button("btnAsk", tr("As&k"), this);
  auto* editor = Button("btnEditor", tr("&Editor"), this);
  auto* save = Button("btnSave", tr("&Save"), this);
  save->setDefault(true);
  buttons->addWidget(help);
  buttons->addStretch();
  for (auto* b : {about, ask, editor, save}) buttons->addWidget(b);
  connect(about, &QPushButton::clicked, this, &TKitTestForm::btnAboutClick);
  connect(ask, &QPushButton::clicked, this, &TKitTestForm::btnAskClick);
  connect(editor, &QPushButton::clicked, this, &TKitTestForm::btnEditorClick);
  connect(save, &QPushButton::clicked, this, &TKitTestForm::btnSaveClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

QLineEdit* TKitTestForm::field(int encoding) const {
  // Any encoding out of range gives null; for example, 0 and 7 both do.
  return encoding >= engine::kTavel && encoding <= engine::kUnicodeTamil ? fields_[encoding] : nullptr;
}

void TKitTestForm::btnAboutClick() {
  AboutBox box({tr("About Tavel kit"), QStringLiteral("Tavel kit"), *Utf8ToTamil("தமிழ் எழுதி", engine::kTavel)},
               this);
  box.exec();
}

void TKitTestForm::btnAskClick() {
  const auto answer = ShowMessage({"Tavel kit", "Keep the Tamil name?", MessageIcon::kQuestion,
                                   MessageButtons::kYesNoCancel},
                                  this);
  // Only No clears the Tavel field; Yes, Cancel and any other answer leave it as it is.
  if (answer == MessageAnswer::kNo) fields_[engine::kTavel]->clear();
}

void TKitTestForm::btnSaveClick() {
  settings_.NameTamil = EncodedText(fields_[engine::kTavel], engine::kTavel);
  // settings_ already holds the new name when saving fails; the error is shown through the
  // installable message boxes.
  if (auto saved = settings_.Save(); !saved) ShowError("Tavel kit", saved.error().message, this);
}

void TKitTestForm::btnEditorClick() {
  StartCompanion("quoreleditor", {"--new"}, "Quorel Tavel Plugins not installed", this);
}

}  // namespace tavel::ui
