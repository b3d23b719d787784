// The live preview: a drawing of a phone whose screen shows the display's cells one
// pixel each, scaled up by whole pixels so that every cell stays sharp.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

#include "sms/picture/display.h"

class QSvgRenderer;

namespace tavel::sms {

class PhonePreview : public QWidget {
  Q_OBJECT
 public:
  // The phone drawing's own size in picture pixels.
  static constexpr int kPhoneWidth = 156;
  static constexpr int kPhoneHeight = 250;

  explicit PhonePreview(QWidget* parent = nullptr);
  ~PhonePreview() override;

  // Copies the ten rows of `line` to the screen.
  void ShowLine(const TSMSDisplay& display, int line);
  // Picture mode: the black pixels of at most 72 x 28 of `picture` drawn over the screen.
  void ShowPicture(const QImage& picture);

  // The colour of the phone picture at (40, 20), used for blank cells.
  QColor background() const { return background_; }
  // Whether the picture pixel (x, y) is drawn black.
  bool Black(int x, int y) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<QSvgRenderer> phone_;
  QImage screen_;  // the phone picture's pixels over the screen area, one per pixel
  QColor background_;
};

}  // namespace tavel::sms
