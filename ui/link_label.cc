/*
 * Draws its text as one rich-text anchor and routes every activation, by mouse or by Return, Enter
 * or Space, to Open. Open asks the current desktop to open the target and then emits opened.
 */
#include "ui/link_label.h"

#include <QKeyEvent>

#include "ui/desktop.h"

namespace tavel::ui {

LinkLabel::LinkLabel(const QString& text, const QString& target, QWidget* parent)
    : QLabel(parent), target_(target) {
  setTextFormat(Qt::RichText);
  setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  // Qt must not open the link itself, so the open goes through CurrentDesktop, which tests can
  // replace.
  setOpenExternalLinks(false);
  connect(this, &QLabel::linkActivated, this, &LinkLabel::Open);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  // QLabel leaves Enter to its link selection, which a label reached by Tab may not have.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Open();
    event->accept();
    return;
  }
  QLabel::keyPressEvent(event);
}

void LinkLabel::Open() {
  (void)CurrentDesktop().open(target_.toStdString());
  // Emitted even when the open failed, since its status is discarded.
  emit opened(target_);
}

}  // namespace tavel::ui
