/*
 * Tests `QuizEditor`, which holds one `QuizDocument` and one shown question numbered from 1. Edits
 * go to that shown question; `Next`, `Save` and `CopyQuestion` commit them to the list, while
 * `Previous` discards them. Number n + 1 past the last stored question is a new, unstored one.
 * Commands return an `Outcome` carrying a beep, a status text and a message. Other tests cover
 * save steps, captions, start arguments and where New and Open place a document.
 */
#include "quiz/core/quiz_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tavel/files.h"

namespace tavel::quiz {
namespace {

// Deletes any earlier contents so each test has a fresh folder of its own.
std::filesystem::path TempFolder(const std::string& name) {
  auto folder = std::filesystem::path(testing::TempDir()) / ("quiz_editor_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Keeps the shown answers and changes only the question text.
void Type(QuizEditor& editor, const std::string& question) {
  QuestionFields fields = editor.shown();
  fields.question = question;
  editor.EditShown(fields);
}

QuestionFields QuestionNamed(const std::string& question) {
  QuestionFields fields;
  fields.question = question;
  return fields;
}

// A new document holding questions "Q1" ... "Qn", showing question 1.
QuizEditor WithQuestions(int n) {
  QuizEditor editor;
  editor.NewHere();
  for (int i = 1; i <= n; ++i) {
    Type(editor, "Q" + std::to_string(i));
    EXPECT_TRUE(editor.Next().status.empty());
  }
  editor.First();
  return editor;
}

// The question texts of the list, without the placeholder.
std::vector<std::string> Questions(const QuizEditor& editor) {
  std::vector<std::string> texts;
  const auto& questions = editor.document().questions;
  for (size_t i = 1; i < questions.size(); ++i) texts.push_back(Parse(questions[i]).question);
  return texts;
}

// A new document starts with only the placeholder line and is already marked modified. Because it
// was never saved, saving first asks for a path, and the caption then shows the full path.
TEST(QuizEditorTest, NewDocumentTypingAndNextStoresQuestionOneAndSavesOneQuestion) {
  QuizEditor editor;
  EXPECT_FALSE(editor.has_document());
  EXPECT_EQ(editor.Caption(), "Quorel Tutor");
  ASSERT_EQ(editor.NewPlacement(), Placement::kThisWindow);
  editor.NewHere();
  EXPECT_EQ(editor.Caption(), "Quorel Tutor - Untitled.qtd");
  EXPECT_EQ(editor.document().questions,
            std::vector<std::string>{"Properties to be added here"});
  EXPECT_TRUE(editor.document().questions_modified);
  EXPECT_EQ(editor.shown_number(), 1);

  QuestionFields fields;
  fields.question = "First?";
  fields.answers[0] = {"yes", "well done", true};
  editor.EditShown(fields);
  EXPECT_TRUE(editor.Next().status.empty());
  EXPECT_EQ(editor.document().question_count(), 1);
  EXPECT_EQ(Parse(editor.document().questions[1]), fields);
  EXPECT_EQ(editor.shown_number(), 2);
  EXPECT_TRUE(editor.shown().blank());

  ASSERT_EQ(editor.SaveStepNeeded(), SaveStep::kAskForPath);
  const auto path = TempFolder("new") / "first.qtd";
  ASSERT_TRUE(editor.SaveAs(path).ok());
  EXPECT_EQ(editor.Caption(), "Quorel Tutor - " + path.string());
  EXPECT_FALSE(editor.NeedsSaveBeforeClosing());
  QuizDocument saved;
  ASSERT_TRUE(Read(saved, path).ok());
  EXPECT_EQ(saved.question_count(), 1);
}

// One command sequence, run on a fresh `WithQuestions` editor, with the expected list, shown
// number, shown text and `Outcome`.
struct SequenceCase {
  const char* name;
  int questions;  // document "Q1" ... "Qn", question 1 shown
  std::function<Outcome(QuizEditor&)> steps;
  std::vector<std::string> expected_list;
  int expected_shown;
  std::string expected_shown_text;
  Outcome expected_outcome;
};

TEST(QuizEditorTest, CommandSequences) {
  // For example, "next on the last new question appends it" goes from two questions: `Last` shows
  // 2 and `Next` shows new question 3. Typing "Q3" and pressing `Next` again stores it, giving
  // three questions and showing 4. `Insert` on question 3 puts a blank record there and shows it.
  // An over-long paste only sets a message, with no beep.
  const SequenceCase cases[] = {
      {"next on an empty question beeps and stores nothing", 0,
       [](QuizEditor& e) { return e.Next(); }, {}, 1, "",
       {true, std::string(kEmptyQuestionStatus), ""}},
      {"next on a stored question replaces it", 2,
       [](QuizEditor& e) { Type(e, "changed"); return e.Next(); }, {"changed", "Q2"}, 2, "Q2", {}},
      {"next on the last new question appends it", 2,
       [](QuizEditor& e) { e.Last(); e.Next(); Type(e, "Q3"); return e.Next(); },
       {"Q1", "Q2", "Q3"}, 4, "", {}},
      {"previous from a new question leaves it out", 2,
       [](QuizEditor& e) { e.Show(3); Type(e, "unsaved"); return e.Previous(); },
       {"Q1", "Q2"}, 2, "Q2", {}},
      {"previous discards edits of the shown question", 2,
       [](QuizEditor& e) { e.Show(2); Type(e, "edited"); return e.Previous(); },
       {"Q1", "Q2"}, 1, "Q1", {}},
      {"previous on question 1 beeps and keeps what was typed", 2,
       [](QuizEditor& e) { Type(e, "typing"); return e.Previous(); }, {"Q1", "Q2"}, 1, "typing",
       {true, std::string(kFirstQuestionStatus), ""}},
      {"insert on question 3 of 5", 5, [](QuizEditor& e) { e.Show(3); e.Insert(); return Outcome{}; },
       {"Q1", "Q2", "", "Q3", "Q4", "Q5"}, 3, "", {}},
      {"insert on a new question after the last appends a blank one", 1,
       [](QuizEditor& e) { e.Show(2); e.Insert(); return Outcome{}; }, {"Q1", ""}, 2, "", {}},
      {"delete the only question", 1, [](QuizEditor& e) { return e.Delete(); }, {}, 1, "", {}},
      {"delete moves the next question into place", 3,
       [](QuizEditor& e) { e.Show(2); return e.Delete(); }, {"Q1", "Q3"}, 2, "Q3", {}},
      {"delete the last question shows a new one", 2,
       [](QuizEditor& e) { e.Show(2); return e.Delete(); }, {"Q1"}, 2, "", {}},
      {"delete on a new question removes nothing", 2,
       [](QuizEditor& e) { e.Show(3); return e.Delete(); }, {"Q1", "Q2"}, 3, "", {}},
      {"delete with no questions beeps", 0, [](QuizEditor& e) { return e.Delete(); }, {}, 1, "",
       {true, std::string(kNothingToDeleteStatus), ""}},
      {"last on an empty document shows a new question 1", 0,
       [](QuizEditor& e) { e.Last(); return Outcome{}; }, {}, 1, "", {}},
      {"showing beyond the end shows a new question after the last", 2,
       [](QuizEditor& e) { e.Show(40); return Outcome{}; }, {"Q1", "Q2"}, 3, "", {}},
      {"paste while a new question after the last is shown appends", 2,
       [](QuizEditor& e) { e.Show(3); return e.PasteQuestion(Record(QuestionNamed("pasted"))); },
       {"Q1", "Q2", "pasted"}, 3, "pasted", {}},
      {"paste replaces the shown question", 2,
       [](QuizEditor& e) { return e.PasteQuestion("not a record"); }, {"not a record", "Q2"}, 1,
       "not a record", {}},
      {"an over-long paste changes nothing", 2,
       [](QuizEditor& e) { return e.PasteQuestion(std::string(kPasteLimit + 1, 'x')); },
       {"Q1", "Q2"}, 1, "Q1", {false, "", std::string(kPasteTooLong)}},
      {"cut question removes it", 3, [](QuizEditor& e) { e.Show(2); (void)e.CutQuestion(); return Outcome{}; },
       {"Q1", "Q3"}, 2, "Q3", {}},
  };
  // Each case starts from its own editor, so no case depends on another.
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    QuizEditor editor = WithQuestions(c.questions);
    const Outcome outcome = c.steps(editor);
    EXPECT_EQ(Questions(editor), c.expected_list);
    EXPECT_EQ(editor.shown_number(), c.expected_shown);
    EXPECT_EQ(editor.shown().question, c.expected_shown_text);
    EXPECT_EQ(outcome.beep, c.expected_outcome.beep);
    EXPECT_EQ(outcome.status, c.expected_outcome.status);
    EXPECT_EQ(outcome.message, c.expected_outcome.message);
  }
}

// After a clean save, each change marks the question list modified, typing into the shown question
// included.
TEST(QuizEditorTest, ListChangesSetTheModifiedFlag) {
  const std::pair<const char*, std::function<void(QuizEditor&)>> cases[] = {
      {"insert", [](QuizEditor& e) { e.Insert(); }},
      {"delete", [](QuizEditor& e) { e.Delete(); }},
      {"paste", [](QuizEditor& e) { e.PasteQuestion("x"); }},
      {"typing", [](QuizEditor& e) { Type(e, "x"); }},
  };
  const auto path = TempFolder("flags") / "quiz.qtd";
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    QuizEditor editor = WithQuestions(1);
    ASSERT_TRUE(editor.SaveAs(path).ok());
    ASSERT_FALSE(editor.NeedsSaveBeforeClosing());
    editor.First();
    change(editor);
    EXPECT_TRUE(editor.document().questions_modified);
  }
}

// The paste limit is inclusive: exactly `kPasteLimit` bytes are stored.
TEST(QuizEditorTest, PasteAcceptsExactlyTheLimit) {
  QuizEditor editor = WithQuestions(1);
  const std::string text(kPasteLimit, 'y');
  EXPECT_TRUE(editor.PasteQuestion(text).message.empty());
  EXPECT_EQ(editor.document().questions[1], text);
}

// The copied record equals the edited fields, and the list slot already holds it, so copying also
// commits the edit.
TEST(QuizEditorTest, CopyQuestionCommitsTheShownQuestionFirst) {
  QuizEditor editor = WithQuestions(2);
  editor.Show(2);
  QuestionFields fields = editor.shown();
  fields.answers[2] = {"three", "fb", true};
  editor.EditShown(fields);
  Result<std::string> record = editor.CopyQuestion();
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(Parse(*record), fields);
  EXPECT_EQ(editor.document().questions[2], *record);
}

// Starts on question 3 of 4. Leading spaces are accepted ("3" shows 3). Text with no number shows
// 1. Zero or a negative value keeps 3. Anything past the end, even an overflowing number, shows
// new question 5.
TEST(QuizEditorTest, NumberFieldShowsTheQuestionItHolds) {
  const std::pair<const char*, int> cases[] = {
      {"2", 2}, {" 3", 3}, {"abc", 1}, {"", 1}, {"0", 3}, {"-2", 3}, {"99", 5},
      {"99999999999999999999", 5}, {"-99999999999999999999", 3}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    QuizEditor editor = WithQuestions(4);
    editor.Show(3);
    editor.ShowNumberText(text);
    EXPECT_EQ(editor.shown_number(), expected);
  }
}

// Each line is the number right-aligned in three columns, a space, then the question text.
// `ShowFromList` takes a zero-based index, so 9 shows "Q10", and `std::nullopt` leaves question 1
// shown.
TEST(QuizEditorTest, QuestionListShowsNumberAndQuestionText) {
  QuizEditor editor;
  editor.NewHere();
  EXPECT_TRUE(editor.QuestionListLines().empty());
  editor.ShowFromList(std::nullopt);
  EXPECT_EQ(editor.shown_number(), 1);

  editor = WithQuestions(12);
  editor.Show(12);
  editor.PasteQuestion("no separator at all");
  const std::vector<std::string> lines = editor.QuestionListLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "  1 Q1");
  EXPECT_EQ(lines[9], " 10 Q10");
  EXPECT_EQ(lines[11], " 12 no separator at all");
  editor.ShowFromList(9);
  EXPECT_EQ(editor.shown().question, "Q10");
}

// Saving while a new blank question is shown stores nothing for it. Once it is typed into, the
// path is known, so `Save` writes directly and stores it as question 3.
TEST(QuizEditorTest, SaveDoesNotStoreAnUntouchedNewQuestion) {
  const auto path = TempFolder("untouched") / "quiz.qtd";
  QuizEditor editor = WithQuestions(2);
  editor.Show(3);
  ASSERT_TRUE(editor.SaveAs(path).ok());
  EXPECT_EQ(editor.document().question_count(), 2);

  Type(editor, "third");
  ASSERT_EQ(editor.SaveStepNeeded(), SaveStep::kWrite);
  ASSERT_TRUE(editor.Save().ok());
  QuizDocument saved;
  ASSERT_TRUE(Read(saved, path).ok());
  EXPECT_EQ(saved.question_count(), 3);
}

// A failed `SaveAs` keeps the untitled path and still asks to save before closing.
TEST(QuizEditorTest, FailedSaveAsKeepsThePathAndTheFlags) {
  QuizEditor editor = WithQuestions(1);
  const auto bad = TempFolder("badsave") / "missing folder" / "quiz.qtd";
  Status saved = editor.SaveAs(bad);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message, "Error opening file " + bad.string());
  EXPECT_EQ(editor.document().file_path, "Untitled.qtd");
  EXPECT_TRUE(editor.NeedsSaveBeforeClosing());
}

// No argument gives no document and nothing to save. "-" gives an untitled document, after which
// New and Open use a second copy. A file path opens it with the placeholder "reserved".
// `RunnableFile` is set only for a saved, unmodified document. A path that cannot be read leaves
// no document.
TEST(QuizEditorTest, StartArgumentPlacementAndRunnableFile) {
  const auto path = TempFolder("start") / "quiz.qtd";
  {
    QuizEditor writer = WithQuestions(2);
    ASSERT_TRUE(writer.SaveAs(path).ok());
  }
  QuizEditor none;
  ASSERT_TRUE(none.Start(std::nullopt).ok());
  EXPECT_FALSE(none.has_document());
  EXPECT_EQ(none.SaveStepNeeded(), SaveStep::kNothing);
  EXPECT_FALSE(none.RunnableFile().has_value());

  QuizEditor fresh;
  ASSERT_TRUE(fresh.Start("-").ok());
  EXPECT_EQ(fresh.document().file_path, "Untitled.qtd");
  EXPECT_EQ(fresh.NewPlacement(), Placement::kSecondCopy);
  EXPECT_EQ(fresh.OpenPlacement(), Placement::kSecondCopy);
  EXPECT_FALSE(fresh.RunnableFile().has_value());  // never saved

  QuizEditor opened;
  ASSERT_TRUE(opened.Start(path.string()).ok());
  EXPECT_EQ(opened.Caption(), "Quorel Tutor - " + path.string());
  EXPECT_EQ(opened.PropertiesCaption(), "Quorel Tutor Properties - quiz.qtd");
  EXPECT_EQ(opened.document().questions[0], "reserved");
  EXPECT_EQ(opened.shown().question, "Q1");
  EXPECT_EQ(opened.OpenPlacement(), Placement::kThisWindow);
  EXPECT_EQ(opened.RunnableFile(), path);

  opened.SetPassage({"title", "text"});
  EXPECT_TRUE(opened.NeedsSaveBeforeRunning());
  EXPECT_FALSE(opened.RunnableFile().has_value());  // modified since the last save
  EXPECT_EQ(opened.OpenPlacement(), Placement::kThisWindow);

  QuizEditor failed;
  EXPECT_FALSE(failed.Start((path.parent_path() / "absent.qtd").string()).ok());
  EXPECT_FALSE(failed.has_document());
}

// Setting properties or a passage identical to the current ones raises no flag. Changing only the
// properties raises only `properties_modified`.
TEST(QuizEditorTest, PropertiesAndPassageSetTheirFlagsOnlyWhenChanged) {
  QuizEditor editor = WithQuestions(0);
  const auto path = TempFolder("props") / "quiz.qtd";
  ASSERT_TRUE(editor.SaveAs(path).ok());
  editor.SetProperties(editor.document().properties);
  editor.SetPassage(editor.document().passage);
  EXPECT_FALSE(editor.NeedsSaveBeforeClosing());
  QuizProperties properties = editor.document().properties;
  properties.show_introduction = true;
  editor.SetProperties(properties);
  EXPECT_TRUE(editor.document().properties_modified);
  EXPECT_FALSE(editor.document().passage_modified);
}

}  // namespace
}  // namespace tavel::quiz
