/*
 * A window for editing a reading passage's title and text, both shown in the kTscii font and
 * converted between 8-bit encoded bytes and Qt strings by SetEncodedText and EncodedText. Typing
 * in either field reaches Changed, which calls onChanged unless SetPassage is filling the fields.
 * The toolbar saves the text field to a text file, loads a text file into it, or hides the window.
 * Every file path comes from chooseFile, so replacing that function lets the commands run without
 * a dialog; an empty path stops the command.
 */
#include "quiz/ui/passage_form.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include "engine/charset.h"
#include "quiz/core/passage_file.h"
#include "quiz/core/quiz_editor.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::quiz {

TForm2::TForm2(QWidget* parent) : QMainWindow(parent) {
  setObjectName("TForm2");
  setWindowTitle("Quorel Tutor - Passage Editor");
  // The default chooser shows a modal dialog. When saving, any name is accepted and "txt" is added
  // if no suffix is typed; when opening, the file must exist. It returns the first selected path,
  // or an empty string on cancel.
  chooseFile = [this](bool save) {
    QFileDialog dialog(this, save ? "Save Passage" : "Open Text File", QString(),
                       "Text Files (*.txt);;All Files (*)");
    dialog.setDefaultSuffix("txt");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };

  auto* bar = addToolBar("Passage");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  struct Command {
    const char* name;
    const char* text;
    const char* hint;
    QStyle::StandardPixmap icon;
    QKeySequence keys;
    void (TForm2::*slot)();
  };
  // Each row becomes one toolbar action with an icon, a shortcut, the same hint as tool tip and
  // status tip, and a member slot. Escape is bound to the close command, which only hides the
  // window.
  const Command commands[] = {
      {"btnSave", "&Save as Text", "Save Passage as a text File", QStyle::SP_DialogSaveButton,
       QKeySequence::Save, &TForm2::SaveTextClick},
      {"btnOpen", "&Open Text", "Open Text File", QStyle::SP_DialogOpenButton, QKeySequence::Open,
       &TForm2::OpenTextClick},
      {"btnClose", "&Close", "Save and Close Editor", QStyle::SP_DialogApplyButton,
       QKeySequence(Qt::Key_Escape), &TForm2::SaveAndCloseClick},
  };
  for (const Command& c : commands) {
    auto* action = bar->addAction(style()->standardIcon(c.icon), c.text);
    action->setObjectName(c.name);
    action->setToolTip(c.hint);
    action->setStatusTip(c.hint);
    action->setShortcut(c.keys);
    connect(action, &QAction::triggered, this, c.slot);
  }
  bar->addSeparator();
  // The "&T" mnemonic together with setBuddy lets Alt+T move the focus into the title field.
  auto* label = new QLabel("   &Title: ");
  bar->addWidget(label);
  edTitle_ = new QLineEdit;
  edTitle_->setObjectName("edTitle");
  edTitle_->setFont(ui::FontForEncoding(engine::kTscii));
  edTitle_->setMinimumWidth(240);
  label->setBuddy(edTitle_);
  bar->addWidget(edTitle_);

  memPassage_ = new QTextEdit;
  memPassage_->setObjectName("memPassage");
  // Plain text only, so pasted formatting never reaches the passage bytes that EncodedText reads
  // back.
  memPassage_->setAcceptRichText(false);
  memPassage_->setFont(ui::FontForEncoding(engine::kTscii));
  setCentralWidget(memPassage_);
  // Both fields report through Changed, so onChanged fires for an edit of either the text or the
  // title.
  connect(memPassage_, &QTextEdit::textChanged, this, &TForm2::Changed);
  connect(edTitle_, &QLineEdit::textChanged, this, &TForm2::Changed);
  resize(640, 480);
}

void TForm2::SetPassage(const QuizPassage& passage) {
  // Setting the fields from code emits textChanged. filling_ makes Changed ignore those signals,
  // so showing a document is not counted as an edit. It must be cleared afterwards, or later
  // typing would go unreported.
  filling_ = true;
  ui::SetEncodedText(edTitle_, passage.title, engine::kTscii);
  ui::SetEncodedText(memPassage_, passage.text, engine::kTscii);
  filling_ = false;
}

QuizPassage TForm2::passage() const {
  // The title and text are read back through the same encoding they were shown with, in
  // QuizPassage's order: title first, then text.
  return {ui::EncodedText(edTitle_, engine::kTscii), ui::EncodedText(memPassage_, engine::kTscii)};
}

void TForm2::Changed() {
  if (!filling_ && onChanged) onChanged();
}

// Only the passage text is written; the title is not part of the file. A cancelled dialog does
// nothing, and a failed write is shown as an error box.
void TForm2::SaveTextClick() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return;
  if (Status saved = SavePassageFile(path.toStdString(), passage().text); !saved) {
    ui::ShowError(std::string(kApplicationTitle), saved.error().message, this);
  }
}

void TForm2::OpenTextClick() {
  const QString path = chooseFile(false);
  if (path.isEmpty()) return;
  // On a failed load the text field keeps its current contents.
  auto text = LoadPassageFile(path.toStdString());
  if (!text) {
    ui::ShowError(std::string(kApplicationTitle), text.error().message, this);
    return;
  }
  // filling_ is false here, so the loaded text raises textChanged and reaches onChanged as an
  // ordinary edit.
  ui::SetEncodedText(memPassage_, *text, engine::kTscii);
}

// Hiding keeps the window and its fields, so the next show presents the same contents.
void TForm2::SaveAndCloseClick() { hide(); }

}  // namespace tavel::quiz
