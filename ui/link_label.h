// A link label: text drawn as a link that opens a web or mail address, or a document,
// with the desktop's program. Reachable with Tab and opened with Enter. A failed open is
// ignored, as the suite's links do.
#pragma once

#include <QLabel>

namespace tavel::ui {

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  LinkLabel(const QString& text, const QString& target, QWidget* parent = nullptr);
  const QString& target() const { return target_; }

 signals:
  void opened(const QString& target);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open();

  QString target_;
};

}  // namespace tavel::ui
