/*
 * Widget drawing the phone from SVG with the message cells over its screen. The constructor
 * renders the SVG once at its own size to sample the blank-cell colour and copy the screen area
 * into screen_; ShowLine and ShowPicture write picture pixels into that copy, Black reads them
 * back, and paintEvent draws the SVG and then screen_ on top at the same whole-number scale.
 */
#include "sms/ui/phone_preview.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace tavel::sms {
namespace {

// Our own drawing of a candy-bar phone. Its screen (the light rectangle) holds picture
// pixels (38, 16) to (118, 64), around the 72 x 40 cells at (42, 20).
constexpr char kPhoneSvg[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="156" height="250" viewBox="0 0 156 250">
  <defs>
    <linearGradient id="body" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#3b4452"/><stop offset="0.5" stop-color="#566173"/><stop offset="1" stop-color="#3b4452"/>
    </linearGradient>
  </defs>
  <rect x="8" y="2" width="140" height="246" rx="30" fill="url(#body)" stroke="#20252d" stroke-width="2"/>
  <rect x="62" y="6" width="32" height="4" rx="2" fill="#20252d"/>
  <rect x="30" y="12" width="96" height="58" rx="6" fill="#20252d"/>
  <rect x="38" y="16" width="80" height="48" fill="#b7c9a1"/>
  <ellipse cx="78" cy="88" rx="22" ry="11" fill="#2a3039" stroke="#8994a5" stroke-width="1"/>
  <rect x="24" y="80" width="26" height="14" rx="6" fill="#6d9e63"/>
  <rect x="106" y="80" width="26" height="14" rx="6" fill="#c0605a"/>
  <g fill="#d8dce3" stroke="#20252d" stroke-width="1">
    <rect x="26" y="108" width="30" height="22" rx="9"/><rect x="63" y="108" width="30" height="22" rx="9"/><rect x="100" y="108" width="30" height="22" rx="9"/>
    <rect x="26" y="136" width="30" height="22" rx="9"/><rect x="63" y="136" width="30" height="22" rx="9"/><rect x="100" y="136" width="30" height="22" rx="9"/>
    <rect x="26" y="164" width="30" height="22" rx="9"/><rect x="63" y="164" width="30" height="22" rx="9"/><rect x="100" y="164" width="30" height="22" rx="9"/>
    <rect x="26" y="192" width="30" height="22" rx="9"/><rect x="63" y="192" width="30" height="22" rx="9"/><rect x="100" y="192" width="30" height="22" rx="9"/>
  </g>
  <g fill="#20252d" font-family="sans-serif" font-size="11" text-anchor="middle">
    <text x="41" y="123">1</text><text x="78" y="123">2</text><text x="115" y="123">3</text>
    <text x="41" y="151">4</text><text x="78" y="151">5</text><text x="115" y="151">6</text>
    <text x="41" y="179">7</text><text x="78" y="179">8</text><text x="115" y="179">9</text>
    <text x="41" y="207">*</text><text x="78" y="207">0</text><text x="115" y="207">#</text>
  </g>
  <rect x="66" y="232" width="24" height="3" rx="1.5" fill="#20252d"/>
</svg>)svg";

constexpr int kScreenLeft = 38, kScreenTop = 16, kScreenWidth = 80, kScreenHeight = 48;

}  // namespace

PhonePreview::PhonePreview(QWidget* parent)
    : QWidget(parent), phone_(std::make_unique<QSvgRenderer>(QByteArray(kPhoneSvg))) {
  // The phone picture in its own pixels; the blank-cell colour is sampled from it once.
  QImage picture(kPhoneWidth, kPhoneHeight, QImage::Format_RGB32);
  // An RGB32 image starts uninitialised, so it is filled before rendering.
  picture.fill(Qt::white);
  {
    // The painter is scoped so its painting has ended before the image's pixels are read.
    QPainter painter(&picture);
    phone_->render(&painter, QRectF(0, 0, kPhoneWidth, kPhoneHeight));
  }
  // (40, 20) lies inside the light screen rectangle, so this is the screen's colour, not the
  // body's.
  background_ = picture.pixelColor(40, 20);
  screen_ = picture.copy(kScreenLeft, kScreenTop, kScreenWidth, kScreenHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  setAccessibleName(tr("Preview of the picture message"));
}

PhonePreview::~PhonePreview() = default;

void PhonePreview::ShowLine(const TSMSDisplay& display, int line) {
  ForEachPreviewPixel(display, line, [&](const PreviewPixel& p) {
    // Preview pixels are in phone-picture coordinates; those outside the 80 x 48 screen are
    // dropped.
    const int x = p.x - kScreenLeft, y = p.y - kScreenTop;
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) {
      screen_.setPixelColor(x, y, p.ink ? QColor(Qt::black) : background_);
    }
  });
  update();
}

void PhonePreview::ShowPicture(const QImage& picture) {
  // Threshold dithering makes each pixel black or white without error diffusion; only black pixels
  // are written, so white ones leave the screen as it was.
  const QImage mono = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  const int width = std::min(mono.width(), 72), height = std::min(mono.height(), 28);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (qGray(mono.pixel(x, y)) < 128) {
        screen_.setPixelColor(kPreviewLeft + x - kScreenLeft, kPreviewTop + y - kScreenTop, Qt::black);
      }
    }
  }
  update();
}

bool PhonePreview::Black(int x, int y) const {
  const int sx = x - kScreenLeft, sy = y - kScreenTop;
  // Pixels outside the screen are never reported black, even where the phone drawing is dark.
  if (sx < 0 || sy < 0 || sx >= kScreenWidth || sy >= kScreenHeight) return false;
  return screen_.pixelColor(sx, sy) == QColor(Qt::black);
}

QSize PhonePreview::sizeHint() const { return {kPhoneWidth * 2, kPhoneHeight * 2}; }
// Below twice its size the Tamil on the phone's screen is too small to read.
QSize PhonePreview::minimumSizeHint() const { return {kPhoneWidth * 2, kPhoneHeight * 2}; }

void PhonePreview::paintEvent(QPaintEvent*) {
  // Whole-pixel scaling keeps each cell a sharp square at any window size.
  const int scale = std::max(1, std::min(width() / kPhoneWidth, height() / kPhoneHeight));
  const QRect phone((width() - kPhoneWidth * scale) / 2, (height() - kPhoneHeight * scale) / 2,
                    kPhoneWidth * scale, kPhoneHeight * scale);
  QPainter painter(this);
  phone_->render(&painter, QRectF(phone));
  // screen_ is drawn last, over the SVG's own screen rectangle, scaled by the same factor so each
  // cell becomes a scale x scale square.
  painter.drawImage(QRect(phone.x() + kScreenLeft * scale, phone.y() + kScreenTop * scale,
                          kScreenWidth * scale, kScreenHeight * scale),
                    screen_);
}

}  // namespace tavel::sms
