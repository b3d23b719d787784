// The quiz as one self-contained web page: the quiz's texts in Unicode and a small script
// that runs it in any browser, without a server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "quiz/core/quiz_document.h"
#include "tavel/result.h"

namespace tavel {
class LineConverter;
}

namespace tavel::quiz {

// The quiz's 8-bit Tamil (TSCII, the font the editor shows it in) to UTF-8, through the
// suite's encoding matrices.
class TamilToUnicode {
 public:
  // Reads the TSCII and the Unicode matrix from `matrixFolder`.
  static Result<TamilToUnicode> Load(const std::filesystem::path& matrixFolder);
  TamilToUnicode(TamilToUnicode&&) noexcept;
  TamilToUnicode& operator=(TamilToUnicode&&) noexcept;
  ~TamilToUnicode();

  std::string Convert(std::string_view bytes);

 private:
  explicit TamilToUnicode(std::unique_ptr<LineConverter> converter);
  std::unique_ptr<LineConverter> converter_;
  std::string oneByte_;
};

// The page's bytes (UTF-8).
std::string QuizHtml(const QuizDocument& document, TamilToUnicode& toUnicode);

// Writes the page through a temporary file; "Error opening file " + path on failure.
Status ExportHtml(const QuizDocument& document, TamilToUnicode& toUnicode,
                  const std::filesystem::path& path);

}  // namespace tavel::quiz
