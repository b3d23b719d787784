#include "ui/link_label.h"

#include "ui/desktop.h"

namespace tavel::ui {

LinkLabel::LinkLabel(const QString& text, const QString& target, QWidget* parent)
    : QLabel(parent), target_(target) {
  setTextFormat(Qt::RichText);
  setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setOpenExternalLinks(false);
  connect(this, &QLabel::linkActivated, this, [this] {
    (void)CurrentDesktop().open(target_.toStdString());
    emit opened(target_);
  });
}

}  // namespace tavel::ui
