#include "ui/composer_input.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <array>

#include "engine/charset.h"
#include "ui/text8.h"

namespace tavel::ui {
namespace {

// The composer's keys: what a plain or shifted key types on a US keyboard.
bool IsComposable(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  return text.size() == 1 && text[0].unicode() > 0x20 && text[0].unicode() < 0x7F;
}

bool IsModifierOnly(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// Erases `erase` characters before the caret (never more than there are) and inserts
// `text` in their place. Positions count UTF-16 units: the composer's units, not the
// grapheme clusters that cursor movement would skip.
void Apply(QLineEdit* field, int erase, const QString& text) {
  if (field->hasSelectedText()) field->del();
  const int caret = field->cursorPosition();
  const int n = std::min(erase, caret);
  if (n > 0) field->setSelection(caret - n, n);
  field->insert(text);
}

void Apply(QTextEdit* field, int erase, const QString& text) {
  QTextCursor cursor = field->textCursor();
  cursor.beginEditBlock();
  if (cursor.hasSelection()) cursor.removeSelectedText();
  const int caret = cursor.position();
  const int start = std::max(caret - erase, cursor.block().position());
  cursor.setPosition(start, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  cursor.endEditBlock();
  field->setTextCursor(cursor);
}

}  // namespace

ComposerInput::ComposerInput(int encoding, int layout, QObject* parent)
    : QObject(parent), encoding_(encoding), layout_(layout) {}

void ComposerInput::Attach(QLineEdit* field) { field->installEventFilter(this); }

void ComposerInput::Attach(QTextEdit* field) {
  field->installEventFilter(this);
  field->viewport()->installEventFilter(this);  // its mouse clicks
}

void ComposerInput::SetActive(bool active) {
  EndSyllable();
  active_ = active;
}

void ComposerInput::SetEncoding(int encoding) {
  EndSyllable();
  encoding_ = encoding;
}

void ComposerInput::SetLayout(int layout) {
  EndSyllable();
  layout_ = layout;
}

void ComposerInput::EndSyllable() { composer_.EndSyllable(encoding_, layout_); }

QString ComposerInput::Shown(std::string_view bytes) const {
  if (!engine::IsUnicodeEncoding(encoding_)) return EightBitToQString(bytes);
  std::array<char16_t, engine::kComposeBufferSize> units;
  const size_t n = engine::ToUnits(bytes, encoding_, layout_, units);
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(n));
}

bool ComposerInput::eventFilter(QObject* watched, QEvent* event) {
  if (!active_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsModifierOnly(key->key())) return false;
      auto* line = qobject_cast<QLineEdit*>(watched);
      auto* memo = qobject_cast<QTextEdit*>(watched);
      if ((line != nullptr && line->isReadOnly()) || (memo != nullptr && memo->isReadOnly())) return false;
      if (!IsComposable(key)) {
        // Any other key (caret movement, Backspace, Enter, chords) leaves the syllable.
        EndSyllable();
        return false;
      }
      const engine::TextEdit edit = composer_.Type(static_cast<char>(key->text()[0].unicode()), encoding_, layout_);
      if (edit.pass) return false;
      const QString text = Shown(edit.text);
      if (line != nullptr) Apply(line, edit.erase, text);
      if (memo != nullptr) Apply(memo, edit.erase, text);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
      // The caret may land elsewhere: the next key starts a syllable of its own.
      EndSyllable();
      return false;
    default:
      return false;
  }
}

}  // namespace tavel::ui
