// quizrun: runs a quiz written with qtutor, or writes it as a web page.
//   quizrun FILE.qtd
//   quizrun --html FILE.qtd OUT.html
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths/paths.h"
#include "quiz/core/html_export.h"
#include "quiz/core/quiz_document.h"
#include "quiz/ui/quizrun_form.h"
#include "ui/messages.h"
#include "ui/window_program.h"

namespace {

constexpr char kTitle[] = "Quorel Quiz";
constexpr char kUsage[] =
    "usage: quizrun FILE.qtd            run the quiz in a window\n"
    "       quizrun --html FILE.qtd OUT.html\n"
    "                                   write the quiz as one web page that runs in any browser\n";

// Reads the document, loads the matrices from the TAVEL home folder and writes the page. Any
// failure prints its message on standard error and gives exit code 1.
int WriteHtml(const char* document_path, const char* out_path) {
  tavel::quiz::QuizDocument document;
  if (auto read = tavel::quiz::Read(document, document_path); !read) {
    std::fprintf(stderr, "quizrun: %s\n", read.error().message.c_str());
    return 1;
  }
  auto toUnicode = tavel::quiz::TamilToUnicode::Load(tavel::platform::TavelHome());
  if (!toUnicode) {
    std::fprintf(stderr, "quizrun: %s\n", toUnicode.error().message.c_str());
    return 1;
  }
  if (auto written = tavel::quiz::ExportHtml(document, *toUnicode, out_path); !written) {
    std::fprintf(stderr, "quizrun: %s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "--help" or "-h" on its own prints the usage on standard output and succeeds. A wrong argument
  // count prints the usage on standard error with exit code 2.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // "--html" counts only as the first argument and needs exactly two more. For example, "quizrun
  // --html a.qtd" gives the usage and code 2 without opening a window.
  if (argc >= 2 && std::strcmp(argv[1], "--html") == 0) {
    if (argc != 4) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return WriteHtml(argv[2], argv[3]);
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The window program is made only in run mode, so --html never creates one.
  tavel::ui::WindowProgram program(argc, argv, {"quizrun", kTitle});
  tavel::quiz::QuizDocument document;
  // In run mode, a read failure is shown in a message box titled kTitle instead of on standard
  // error.
  if (auto read = tavel::quiz::Read(document, argv[1]); !read) {
    tavel::ui::ShowError(kTitle, read.error().message);
    return 1;
  }
  tavel::quiz::TQuizRunForm form(document);
  form.show();
  return program.Run();
}
