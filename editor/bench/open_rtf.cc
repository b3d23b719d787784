// Opens RTF files into a QTextDocument the way the editor does and prints how long each
// took: "<milliseconds> ms <characters> chars <paragraphs> paragraphs <path>".
#include <QGuiApplication>
#include <QTextDocument>
#include <chrono>
#include <cstdio>

#include "editor/qt/text_document_rtf.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_open_rtf FILE.rtf...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    QTextDocument document;
    const auto start = std::chrono::steady_clock::now();
    auto report = tavel::editor::ReadRtfFile(argv[i], document);
    const auto end = std::chrono::steady_clock::now();
    if (!report) {
      std::fprintf(stderr, "%s\n", report.error().message.c_str());
      status = 1;
      continue;
    }
    if (report->damaged()) std::fprintf(stderr, "%s\n", report->Message().c_str());
    std::printf("%.1f ms %lld chars %d paragraphs %s\n",
                std::chrono::duration<double, std::milli>(end - start).count(),
                static_cast<long long>(document.characterCount()), document.blockCount(), argv[i]);
  }
  return status;
}
