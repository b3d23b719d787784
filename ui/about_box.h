// The about box every program shows: product name, a Tamil line, the program's and the
// engine's version lines, links to the maker's site and mail, and Ok. Shown as a splash
// it has no Ok and closes itself after four seconds.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace tavel::ui {

struct AboutContent {
  QString caption;            // the window title, e.g. "About Quorel Tavel"
  QString product;            // e.g. "Quorel Tavel"
  std::string tamilLine;      // Tavel bytes, shown decoded
  bool engineLine = true;     // programs that bind the engine show its version too
};

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(const AboutContent& content, QWidget* parent = nullptr);

  // Shows without waiting; the box closes (and frees itself) after four seconds.
  void ShowAsSplash();

  static constexpr int kSplashMs = 4000;

 private:
  QPushButton* ok_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace tavel::ui
