// smsdesk-render: draws up to three message lines with the picture font and writes the
// 398-byte picture message file and an enlarged PNG of it, for a person to look at.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sms/picture/display.h"
#include "sms/picture/picture_message.h"
#include "sms/picture/tavel_text.h"
#include "tavel/files.h"
#include "tavel/utf.h"

namespace {

using tavel::sms::Alignment;

// Printed by --help, and appended to the unknown-option and line-count errors.
constexpr std::string_view kUsage =
    "usage: smsdesk-render [--unicode] [--align LCR] [--scale N] [--bmp FILE] [--png FILE] "
    "LINE [LINE [LINE]]\n"
    "  Lines are Tavel-encoded bytes, or UTF-8 Unicode Tamil with --unicode.\n"
    "  --align gives one letter per line: L left, C centre, R right (default all L).\n"
    "  --scale enlarges each pixel of the PNG (default 8).\n"
    "  FILE may be \"-\" for standard output (one of the two at most). A line wider than the\n"
    "  picture's 72 columns is cut at its edge, with a warning.\n";

// Every error, including a failed write, exits with status 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "smsdesk-render: %s\n", message.c_str());
  return 2;
}

// The enlarged picture as PNG bytes, built in memory so that the file is written whole.
bool EncodePng(const tavel::sms::PictureMessage& picture, int scale, std::string& png_bytes) {
  // Once setjmp is armed, any libpng error jumps back to it with a nonzero value. The same cleanup
  // then runs and the function returns false.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Each block libpng writes is appended to png_bytes through the io pointer. Nothing is written
  // until encoding succeeds.
  png_set_write_fn(
      png, &png_bytes,
      [](png_structp p, png_bytep data, png_size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
      },
      nullptr);
  // At the default scale of 8, each of the picture's 72 columns becomes 8 PNG pixels, so the image
  // is 576 pixels wide.
  const int width = tavel::sms::kPictureWidth * scale;
  const int height = tavel::sms::kPictureHeight * scale;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    // The bitmap stores the bottom row first; a set bit is a clear pixel.
    const int pictureRow = tavel::sms::kPictureHeight - 1 - y / scale;
    // Each stored row takes 12 bytes after the first 62, so picture row r starts at byte 62 + 12r;
    // row 2, for example, starts at byte 86.
    const uint8_t* bits = picture.bytes.data() + 62 + 12 * pictureRow;
    for (int x = 0; x < width; ++x) {
      const int px = x / scale;
      // Bits are read from the most significant bit down. Pixel 10, for example, is byte 1 shifted
      // right by 5.
      const bool clear = (bits[px / 8] >> (7 - px % 8)) & 1;
      // A faint grid keeps single pixels countable when enlarged.
      const bool grid = scale >= 4 && (x % scale == 0 || y % scale == 0);
      row[static_cast<size_t>(x)] = clear ? (grid ? 0xE0 : 0xFF) : (grid ? 0x40 : 0x00);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Where an invalid UTF-8 sequence starts, or nothing.
std::optional<size_t> InvalidUtf8At(std::string_view text) {
  // Relies on DecodeUtf8 moving pos past each sequence it reads. The returned offset counts from
  // zero, and the caller reports it counting from one.
  size_t pos = 0;
  while (pos < text.size()) {
    if (!tavel::DecodeUtf8(text, pos)) return pos;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  bool unicode = false;
  std::string align;
  std::string bmpPath;
  std::string pngPath;
  int scale = 8;
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the value by advancing i, so that argument is not read again as a
    // line. It returns nullptr when there is none.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    } else if (arg == "--unicode") {
      unicode = true;
    } else if (arg == "--align" || arg == "--bmp" || arg == "--png" || arg == "--scale") {
      const char* v = value();
      if (v == nullptr) return Fail(std::string(arg) + " needs a value");
      if (arg == "--align") align = v;
      if (arg == "--bmp") bmpPath = v;
      if (arg == "--png") pngPath = v;
      if (arg == "--scale") {
        // atoi gives 0 for text that is not a number, and the range check then rejects it.
        scale = std::atoi(v);
        if (scale < 1 || scale > 32) return Fail("--scale must be 1 to 32");
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return Fail("unknown option " + std::string(arg) + "\n" + std::string(kUsage));
    } else {
      lines.emplace_back(arg);
    }
  }
  if (lines.empty() || lines.size() > 3) return Fail("give one to three lines\n" + std::string(kUsage));
  if (bmpPath.empty() && pngPath.empty()) return Fail("give --bmp and/or --png");
  // Fewer letters than lines is allowed. The remaining lines keep left alignment, so "--align C"
  // with three lines centres only the first.
  if (align.size() > lines.size()) return Fail("--align has more letters than there are lines");
  if (bmpPath == "-" && pngPath == "-") return Fail("only one of --bmp and --png can be standard output");

  tavel::sms::TSMSDisplay display;
  for (size_t k = 0; k < lines.size(); ++k) {
    Alignment a = Alignment::kLeft;
    if (k < align.size()) {
      switch (align[k]) {
        case 'L': case 'l': a = Alignment::kLeft; break;
        case 'C': case 'c': a = Alignment::kCenter; break;
        case 'R': case 'r': a = Alignment::kRight; break;
        default: return Fail("--align letters are L, C or R");
      }
    }
    if (unicode) {
      if (const auto bad = InvalidUtf8At(lines[k])) {
        return Fail("line " + std::to_string(k + 1) + " is not valid UTF-8 (at byte " +
                    std::to_string(*bad + 1) + ")");
      }
    }
    // In --unicode mode the line is checked as valid UTF-8 first, then turned into Tavel bytes.
    // Without the flag, the bytes are used as given.
    const std::string text = unicode ? tavel::sms::TavelFromUtf8(lines[k]) : lines[k];
    const int columns = tavel::sms::LineColumns(text);
    // A line that is too wide or too long only raises a warning. It is still rendered and is cut
    // at the picture's edge.
    if (columns > tavel::sms::kPictureWidth || text.size() > tavel::sms::kMaxRenderedBytes) {
      std::fprintf(stderr, "smsdesk-render: line %zu is %d columns wide and is cut at the picture's %d\n", k + 1,
                   columns, tavel::sms::kPictureWidth);
    }
    tavel::sms::RenderLine(display, static_cast<int>(k), text, a);
  }

  // Both outputs come from this one picture, so the BMP file and the PNG always show the same
  // pixels.
  const auto picture = tavel::sms::BuildPictureMessage(display);
  if (!bmpPath.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size());
    if (const auto written = tavel::WriteOutput(bmpPath, bytes); !written) return Fail(written.error().message);
  }
  if (!pngPath.empty()) {
    std::string png;
    if (!EncodePng(picture, scale, png)) return Fail(pngPath + ": the PNG could not be encoded");
    if (const auto written = tavel::WriteOutput(pngPath, png); !written) return Fail(written.error().message);
  }
  // An empty picture is only warned about, and the exit status stays 0.
  if (!picture.ink) std::fputs("smsdesk-render: the picture has no ink\n", stderr);
  return 0;
}
