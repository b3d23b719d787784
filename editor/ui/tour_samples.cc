/*
 * Builds editor windows that already hold a short Tamil letter, for screenshots. Sample makes an
 * unparented form, sets its encoding and document name, and has FillLetter write the text. The
 * letter is a centred bold title, a plain paragraph, a hanging-indent paragraph and a two-item
 * bulleted list; the modified flag is then cleared. The find-replace and print-preview samples
 * reparent the form under the window they return, so the form is deleted with that window.
 */
#include "editor/ui/tour_samples.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "editor/ui/find_replace_form.h"
#include "editor/ui/qedit_form.h"
#include "ui/core/tamil_text.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::editor {
namespace {

// Text in the encoding's form as the document holds it: the bytes as their characters
// for the 8-bit encodings, Unicode otherwise.
QString Tamil(const char* utf8, int encoding) {
  // Encoding numbers 1..5 are the 8-bit ones, whose characters are single bytes. If the conversion
  // fails, value_or("") makes that paragraph empty instead of stopping the sample.
  if (encoding >= 1 && encoding <= 5) return ui::EightBitToQString(ui::Utf8ToTamil(utf8, encoding).value_or(""));
  return QString::fromUtf8(utf8);
}

void FillLetter(TQeditForm& form, int encoding) {
  QTextEdit* edit = form.document();
  edit->clear();
  QTextCursor cursor = edit->textCursor();
  QTextBlockFormat centre;
  centre.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centre);
  // Starting from the edit's current format keeps every other font property; only the size and
  // weight are overridden.
  QTextCharFormat title = edit->currentCharFormat();
  title.setFontPointSize(16);
  title.setFontWeight(QFont::Bold);
  cursor.insertText(Tamil("வணக்கம்", encoding), title);
  QTextCharFormat body = edit->currentCharFormat();
  body.setFontPointSize(12);
  QTextBlockFormat left;
  // AlignAbsolute makes "left" mean the left edge whatever the layout direction is.
  left.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  cursor.insertBlock(left, body);
  cursor.insertText(Tamil("தமிழ் ஒரு இனிய மொழி. இந்த ஆவணம் தமிழில் எழுதப்பட்டது.", encoding), body);
  QTextBlockFormat indented = left;
  // A left margin of 48 with a text indent of -24 puts the first line at 24 points and the
  // following lines at 48, a hanging indent.
  indented.setLeftMargin(48);
  indented.setTextIndent(-24);
  cursor.insertBlock(indented, body);
  cursor.insertText(Tamil("அன்புள்ள நண்பருக்கு, உங்கள் கடிதம் கிடைத்தது. நன்றி. "
                          "அடுத்த வாரம் சென்னையில் சந்திப்போம்.",
                          encoding),
                    body);
  // The plain left format has no margins, so the list does not inherit the hanging indent of the
  // paragraph before it.
  cursor.insertBlock(left, body);
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(Tamil("காலை", encoding), body);
  // With no arguments the new block keeps the current block format, so the second item stays in
  // the same list.
  cursor.insertBlock();
  QTextCharFormat italic = body;
  italic.setFontItalic(true);
  cursor.insertText(Tamil("மாலை", encoding), italic);
  // The inserts above marked the document as modified; clearing the flag makes the sample open as
  // an unchanged file.
  edit->document()->setModified(false);
  edit->moveCursor(QTextCursor::Start);
}

}  // namespace

TQeditForm* TQeditForm::Sample(ui::WindowProgram& program, int encoding) {
  auto* form = new TQeditForm(program, nullptr);
  // The form is given the same encoding number that FillLetter converts the text with, so the
  // bytes and the form agree.
  form->SetEncoding(encoding);
  form->SetDocumentName(QStringLiteral("letter.rtf"));
  FillLetter(*form, encoding);
  return form;
}

// Number 6 is Unicode Tamil and number 2 is TSCII in the engine's encoding numbering.
QWidget* SampleEditorUnicode(ui::WindowProgram& program) { return TQeditForm::Sample(program, 6); }
QWidget* SampleEditorTscii(ui::WindowProgram& program) { return TQeditForm::Sample(program, 2); }

QWidget* SampleFindReplace(ui::WindowProgram& program) {
  auto* form = TQeditForm::Sample(program, 6);
  // The found word becomes the selection before the dialog is prepared.
  QTextCursor cursor = form->document()->document()->find(QStringLiteral("நண்பருக்கு"));
  form->document()->setTextCursor(cursor);
  form->PrepareFindReplace(true);
  TFindReplaceForm* dialog = form->findReplaceForm();
  // The dialog is taken out of the form and made a top-level window, so it can be shown on its
  // own.
  dialog->setParent(nullptr, Qt::Dialog);
  // As a child of the dialog, the form is deleted when the dialog is deleted.
  form->setParent(dialog, Qt::Window);  // freed with the dialog; never shown
  return dialog;
}

QWidget* SamplePrintPreview(ui::WindowProgram& program) {
  auto* preview = new QPrintPreviewDialog();
  auto* form = TQeditForm::Sample(program, 6);
  form->setParent(preview, Qt::Window);
  QTextDocument* document = form->document()->document();
  // The form, which holds the document, is a child of the preview, so the captured pointer stays
  // valid as long as the preview that owns the connection exists.
  QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                   [document](QPrinter* printer) { document->print(printer); });
  preview->resize(800, 640);
  return preview;
}

}  // namespace tavel::editor
