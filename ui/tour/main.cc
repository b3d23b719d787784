// tavel-screens: opens every window of the tour on the current display, one after the
// other, and writes what the screen shows of each to OUT/<name>.png, with OUT/index.html
// listing them. Fails when a window cannot be shown or shows nothing but its background.
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "ui/tour/tour.h"
#include "ui/window_program.h"

namespace {

// Share of pixels that differ from the commonest colour: a window that painted only its
// background has next to none.
double ContentShare(const QImage& image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
  }
  int commonest = 0;
  for (int n : counts) commonest = std::max(commonest, n);
  const double total = double(image.width()) * image.height();
  return total > 0 ? (total - commonest) / total : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavel-screens OUT-FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  tavel::ui::WindowProgram program(argc, argv, {"TavelScreens", "Tavel screens", tavel::SettingsCopy::ControlPanel});
  for (const auto& problem : program.problems()) std::fprintf(stderr, "start-up: %s\n", problem.c_str());

  QString index;
  QTextStream html(&index);
  html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tavel screens</title>\n"
          "<style>body{font-family:sans-serif;background:#ddd}figure{display:inline-block;"
          "vertical-align:top;margin:12px;padding:8px;background:#fff}"
          "img{border:1px solid #888}</style></head><body>\n<h1>Tavel screens</h1>\n";
  int failures = 0;
  for (const auto& entry : tavel::ui::TourEntries()) {
    std::unique_ptr<QWidget> window(entry.open(program));
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get(), 10000)) {
      std::fprintf(stderr, "%s: never shown\n", entry.name);
      ++failures;
      continue;
    }
    // Painting follows the exposure: wait until the window's contents are on the screen.
    QImage picture;
    for (int attempt = 0; attempt < 50; ++attempt) {
      QCoreApplication::processEvents();
      QTest::qWait(20);
      picture = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
      if (ContentShare(picture) > 0.02) break;
    }
    const double share = ContentShare(picture);
    const QString file = QString::fromLatin1(entry.name) + ".png";
    if (!picture.save(out + "/" + file)) {
      std::fprintf(stderr, "%s: cannot write %s\n", entry.name, qPrintable(out + "/" + file));
      ++failures;
    }
    if (share <= 0.02) {
      std::fprintf(stderr, "%s: shows nothing but its background\n", entry.name);
      ++failures;
    }
    std::printf("%s %dx%d content %.0f%%\n", entry.name, picture.width(), picture.height(), share * 100);
    html << "<figure><img src=\"" << file << "\" alt=\"" << entry.name << "\"><figcaption><b>" << entry.name
         << "</b>: " << QString::fromUtf8(entry.description).toHtmlEscaped() << "</figcaption></figure>\n";
  }
  html << "</body></html>\n";
  QFile indexFile(out + "/index.html");
  if (!indexFile.open(QIODevice::WriteOnly) || indexFile.write(index.toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(indexFile.fileName()));
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
