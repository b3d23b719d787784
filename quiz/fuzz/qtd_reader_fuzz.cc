// Reads arbitrary bytes as a ".qtd" file. Whatever is read must write back and read again
// to the same document, and every stored record must survive Parse and Record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quiz/core/jbc_export.h"
#include "quiz/core/quiz_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::quiz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tavel::Result<QuizDocument> first = ParseQtd(bytes);
  if (!first) return 0;
  const std::string written = QtdText(*first);
  tavel::Result<QuizDocument> second = ParseQtd(written);
  if (!second) std::abort();
  if (second->properties != first->properties || second->passage != first->passage ||
      second->questions != first->questions) {
    std::abort();
  }
  for (const std::string& record : first->questions) {
    const QuestionFields fields = Parse(record);
    if (Parse(Record(fields)) != fields) std::abort();
  }
  (void)JbcText(*first);
  return 0;
}
