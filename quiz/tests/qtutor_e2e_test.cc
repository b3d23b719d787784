// qtutor as a real program on a desktop of its own: a question typed in Tamil through IBus
// and the engine, saved with the keyboard alone, then the window closed without a question.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/charset.h"
#include "quiz/core/quiz_document.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::quiz {
namespace {

namespace fs = std::filesystem;

TEST(QtutorEndToEnd, TamilTypedIntoAQuestionIsSavedAsTsciiBytes) {
  const fs::path folder = fs::temp_directory_path() / ("qtutor-e2e-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "quiz.qtd";
  QuizDocument document;
  QuestionFields question;
  question.question = "old";
  question.answers[0] = {"answer", "", true};
  document.questions.push_back(Record(question));
  ASSERT_TRUE(Write(document, file));

  auto desktop = ui::testing::IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
  ASSERT_TRUE(desktop) << desktop.error().message;
  ui::EngineLink engine;
  ASSERT_TRUE(ui::BindEngine(engine, TAVRTL_LIBRARY));
  ASSERT_TRUE(engine.SetEncoding(engine::kTscii));
  ASSERT_TRUE(engine.SetLayout(engine::kLayoutTavel));

  auto window = (*desktop)->StartProgram({QTUTOR_PROGRAM, file.string()});
  ASSERT_TRUE(window) << window.error().message;
  ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Quorel Tutor - " + file.string(),
                                   "windowfocus", "--sync"}));
  // The question text has the focus once the document is open: replace it by "ka" in
  // Tamil mode, then save.
  ASSERT_TRUE((*desktop)->Xdotool({"key", "--delay", "80", "ctrl+a", "F12", "k", "a", "F12", "ctrl+s"}));

  QuizDocument saved;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Read(saved, file) && saved.question_count() == 1 && Parse(saved.questions[1]).question != "old") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(saved.question_count(), 1);
  const QuestionFields fields = Parse(saved.questions[1]);
  EXPECT_EQ(fields.question, "\xB8");  // ka in TSCII
  EXPECT_EQ(fields.answers[0].text, "answer");
  EXPECT_TRUE(fields.answers[0].correct);

  // Saved: Quit closes without the save question.
  ASSERT_TRUE((*desktop)->Xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(window->Wait(), 0);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tavel::quiz
