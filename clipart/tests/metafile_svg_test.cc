/*
 * Checks MetafileToSvg against every picture listed in the catalogue table and against bytes that
 * are no metafile. Each converted SVG is drawn with Qt's renderer and must cover part of a 64 x 64
 * square, which needs one QGuiApplication for the whole suite.
 */
#include "clipart/wmf/metafile_svg.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <filesystem>

#include "clipart/core/catalogue.h"

namespace tavel::clipart {
namespace {

// The source tree comes from TAVEL_SOURCE_DIR, or else from the working directory.
std::filesystem::path Catalogue() {
  const char* dir = std::getenv("TAVEL_SOURCE_DIR");
  return std::filesystem::path(dir ? dir : ".") / "data/clipart" / kCatalogueTable;
}

// Share of the pixels that the drawing covers, on a 64 x 64 square.
double Ink(const std::string& svg) {
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  // Returns -1 for SVG that Qt cannot load, so any threshold check on the result fails.
  if (!renderer.isValid()) return -1;
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  int painted = 0;
  for (int y = 0; y < 64; ++y) {
    // A pixel counts as painted when its alpha is nonzero.
    for (int x = 0; x < 64; ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  }
  return painted / (64.0 * 64.0);
}

class MetafileSvgTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "clipart_wmf_tests";
    static char* argv[] = {name, nullptr};
    // Qt keeps references to argc and argv, so they are static. The application is created once
    // and kept for the rest of the run.
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }
  static inline QGuiApplication* app_ = nullptr;
};

TEST_F(MetafileSvgTest, EveryCataloguePictureDrawsThroughQt) {
  Result<clipart::Catalogue> catalogue = Catalogue::Open(Catalogue());
  ASSERT_TRUE(catalogue) << catalogue.error().message;
  for (size_t i = 0; i < catalogue->Count(); ++i) {
    SCOPED_TRACE(std::string(catalogue->FileName(i)));
    Result<std::string_view> picture = catalogue->Picture(i);
    ASSERT_TRUE(picture);
    Result<std::string> svg = MetafileToSvg(*picture);
    ASSERT_TRUE(svg) << svg.error().message;
    // At least 1% of the 4096 pixels, which means 41 or more, must be painted.
    EXPECT_GT(Ink(*svg), 0.01);
  }
}

TEST_F(MetafileSvgTest, BytesThatAreNoMetafileAreRefused) {
  // A placeable header whose metafile stops after its own header.
  const std::string headerOnly("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\x10\0\x10\0\xA0\x05\0\0\0\0", 22);
  for (const std::string& bytes : {std::string(), std::string("not a metafile at all"), headerOnly}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(MetafileToSvg(bytes));
  }
}

}  // namespace
}  // namespace tavel::clipart
