// Checks converted pictures: draws each source SVG and the SVG that libwmf makes of its
// metafile, both fitted into the same square after cropping to what they draw, and prints
// how far apart they are. One pair a line on standard input (source, redrawn, tab
// between); one line of figures each on standard output:
//   ok|bad  coverage  difference  source
// Both are taken on the pictures shrunk to 32 x 32: the coverage is the smaller amount of
// ink (distance from white) over the larger (1 = as much ink in both); the difference is
// the share of the picture's pixels whose colours are clearly apart (0 = same picture).
// With WMF_COMPARE_DUMP set to a folder, each pair is also saved there side by side.
#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr int kWork = 512;  // first drawing, before cropping
constexpr int kSide = 128;  // compared square
constexpr int kBlurred = 32;  // compared after shrinking to this
constexpr double kMinCoverage = 0.75;
constexpr double kInked = 0.1;   // a pixel with at least this much ink is part of the picture
constexpr double kApart = 0.2;   // pixels whose colours differ by more than this are apart
constexpr double kMaxDifference = 0.06;

std::optional<QImage> Draw(const QString& path) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return std::nullopt;
  QSizeF size = renderer.defaultSize();
  if (size.isEmpty()) size = renderer.viewBoxF().size();
  if (size.isEmpty()) return std::nullopt;
  size.scale(kWork, kWork, Qt::KeepAspectRatio);
  QImage image(std::max(1, int(size.width())), std::max(1, int(size.height())), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), size));
  painter.end();

  // Crop to the painted pixels (nearly white ones count as background: page fills).
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(row[x]);
      if (qAlpha(row[x]) > 32 && !(c.red() > 250 && c.green() > 250 && c.blue() > 250)) box |= QRect(x, y, 1, 1);
    }
  }
  if (box.isEmpty()) return std::nullopt;
  QImage square(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::white);
  QPainter fit(&square);
  fit.setRenderHint(QPainter::SmoothPixmapTransform);
  QSizeF target = QSizeF(box.size()).scaled(kSide, kSide, Qt::KeepAspectRatio);
  fit.drawImage(QRectF(QPointF((kSide - target.width()) / 2, (kSide - target.height()) / 2), target), image, box);
  fit.end();
  return square;
}

// How far a pixel is from the white background, 0 .. 1.
double Ink(QRgb p) {
  return 1.0 - std::min({qRed(p), qGreen(p), qBlue(p)}) / 255.0;
}

double Distance(QRgb p, QRgb q) {
  return (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / (3.0 * 255);
}

// How far the pixel of `a` at x, y is from the closest colour around x, y in `b`: edges a
// pixel apart are not a difference.
double NearestDistance(const QImage& a, const QImage& b, int x, int y) {
  double nearest = 1;
  for (int v = std::max(0, y - 1); v <= std::min(b.height() - 1, y + 1); ++v) {
    for (int u = std::max(0, x - 1); u <= std::min(b.width() - 1, x + 1); ++u) {
      nearest = std::min(nearest, Distance(a.pixel(x, y), b.pixel(u, v)));
    }
  }
  return nearest;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::string line;
  int bad = 0;
  while (std::getline(std::cin, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const QString source = QString::fromStdString(line.substr(0, tab));
    const QString redrawn = QString::fromStdString(line.substr(tab + 1));
    const std::optional<QImage> a = Draw(source);
    const std::optional<QImage> b = Draw(redrawn);
    double coverage = 0;
    double difference = 1;
    if (a && b) {
      // Compared blurred, so that outlines a pixel apart still count as the same.
      const QImage sa = a->scaled(kBlurred, kBlurred, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QImage sb = b->scaled(kBlurred, kBlurred, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      double inkA = 0, inkB = 0;
      int inked = 0, apart = 0;
      for (int y = 0; y < kBlurred; ++y) {
        for (int x = 0; x < kBlurred; ++x) {
          const double da = Ink(sa.pixel(x, y)), db = Ink(sb.pixel(x, y));
          inkA += da;
          inkB += db;
          inked += std::max(da, db) > kInked;
          apart += NearestDistance(sa, sb, x, y) > kApart || NearestDistance(sb, sa, x, y) > kApart;
        }
      }
      coverage = std::max(inkA, inkB) > 0 ? std::min(inkA, inkB) / std::max(inkA, inkB) : 0;
      difference = inked > 0 ? std::min(1.0, double(apart) / inked) : 1;
    }
    if (const char* dump = std::getenv("WMF_COMPARE_DUMP"); dump && a && b) {
      QImage pair(2 * kSide, kSide, QImage::Format_RGB32);
      QPainter side(&pair);
      side.drawImage(0, 0, *a);
      side.drawImage(kSide, 0, *b);
      side.end();
      pair.save(QString::fromUtf8(dump) + "/" + QFileInfo(source).completeBaseName() + ".png");
    }
    const bool ok = coverage >= kMinCoverage && difference <= kMaxDifference;
    bad += !ok;
    std::printf("%s\t%.3f\t%.3f\t%s\n", ok ? "ok" : "bad", coverage, difference, line.substr(0, tab).c_str());
    std::fflush(stdout);
  }
  return bad ? 1 : 0;
}
