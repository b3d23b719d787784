/*
 * Tests the record format and the file reader and writer for a quiz document. A question record is
 * one string of 16 fields: the question text, then text, feedback and a correct flag for each of
 * five answers. `Record` and `Parse` convert between that string and `QuestionFields`. `QtdText`
 * and `ParseQtd` convert a whole `QuizDocument` to and from the sectioned, line-based file text.
 * `Write` and `Read` add the file system on top of those two. Slot 0 of the question list is a
 * placeholder that is never written, so records start at index 1.
 */
#include "quiz/core/quiz_document.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>

#include "tavel/files.h"

namespace tavel::quiz {
namespace {

// A one-byte string holding the separator, used to build field values that contain it.
const std::string S(1, kFieldSeparator);

// A record from its 16 fields written with "|" for the separator.
std::string R(std::string text) {
  // Every '|' becomes the separator, so a record of 16 fields is written with 15 bars and no field
  // built this way can hold a literal '|'.
  for (char& c : text) {
    if (c == '|') c = kFieldSeparator;
  }
  return text;
}

// Deletes anything left by an earlier run, so each test starts with an empty folder of its own.
std::filesystem::path TempFolder(const std::string& name) {
  auto folder = std::filesystem::path(testing::TempDir()) / ("quiz_doc_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// An empty record still has all 16 fields, with each flag written as "0", and parses back to
// fields that report blank.
TEST(QuestionRecordTest, BlankRecordHasEveryTextEmptyAndEveryFlagZero) {
  EXPECT_EQ(BlankRecord(), R("|||0|||0|||0|||0|||0"));
  EXPECT_TRUE(Parse(BlankRecord()).blank());
}

// Fields are ordered as the question, then text|feedback|flag for each answer, with true written
// as "1". A line break in the question is stored as it is. Answer 5 keeps its feedback and flag
// even with empty text.
TEST(QuestionRecordTest, RecordAndParseRoundTrip) {
  QuestionFields fields;
  fields.question = "Which?\nTwo lines";
  fields.answers[0] = {"yes", "right", true};
  fields.answers[1] = {"no", "", false};
  fields.answers[4] = {"", "late feedback", true};
  const std::string record = Record(fields);
  EXPECT_EQ(record, R("Which?\nTwo lines|yes|right|1|no||0|||0|||0||late feedback|1"));
  EXPECT_EQ(Parse(record), fields);
}

// A missing field reads as empty. A flag is true only when its first byte is '1', so "1x" gives
// true while "2" and an empty flag give false.
TEST(QuestionRecordTest, ParseToleratesRecordsThatAreNotWellFormed) {
  struct Case {
    std::string record;
    std::string question;
    std::string answer2;
    bool correct1;
  };
  const Case cases[] = {
      {"", "", "", false},
      {"only a question", "only a question", "", false},
      {R("q|a1|f1|1|a2"), "q", "a2", true},           // fewer separators
      {R("q|a1|f1|1x|a2|f2|0"), "q", "a2", true},     // flag decided by its first byte
      {R("q|a1|f1|2|a2|f2|0"), "q", "a2", false},
      {R("q|a1|f1||a2|f2|0"), "q", "a2", false},
      {R("q|||0|||0|||0|||0|||1|extra|more"), "q", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const QuestionFields fields = Parse(c.record);
    EXPECT_EQ(fields.question, c.question);
    EXPECT_EQ(fields.answers[1].text, c.answer2);
    EXPECT_EQ(fields.answers[0].correct, c.correct1);
  }
  // One field after the last flag still leaves that flag read as true.
  EXPECT_TRUE(Parse(R("q|||0|||0|||0|||0|||1|extra")).answers[4].correct);
}

// `Record` drops separator bytes from inside a field, so "a", separator, "b" is stored as "ab".
// The count stays at 15 and the answer field does not move.
TEST(QuestionRecordTest, SeparatorBytesInsideAFieldCannotShiftTheFields) {
  QuestionFields fields;
  fields.question = "a" + S + "b";
  fields.answers[0].text = "answer";
  const std::string record = Record(fields);
  EXPECT_EQ(std::count(record.begin(), record.end(), kFieldSeparator), 15);
  EXPECT_EQ(Parse(record).question, "ab");
  EXPECT_EQ(Parse(record).answers[0].text, "answer");
}

// Index 0 holds "reserved" and is never written. The last record has a line break in its question,
// which must survive a round trip.
QuizDocument SmallDocument() {
  QuizDocument document;
  document.version = "5.0.1.19";
  document.properties = {"Tamil quiz", "Author", "author@example.org", true, "Welcome\n\nGood luck"};
  document.passage = {"A passage", "Line one\nLine two"};
  document.questions = {"reserved", R("Q1|a|fa|1|b|fb|0|||0|||0|||0"),
                        R("Two\nlines|x||0|||0|||0|||0|||0")};
  return document;
}

// The exact file text of `SmallDocument`. It has a version header, then title, author name, author
// email and the introduction flag, each on its own line. The introduction lines follow inside
// IntroText markers, then the reading title and text lines inside Reading markers. Last comes one
// QI block per record after the placeholder, wrapped in QData. Every line, including those inside
// a field, ends with CRLF.
const char kSmallFile[] =
    "Quorel Tutor Version 5.0.1.19\r\n"
    "Tamil quiz\r\nAuthor\r\nauthor@example.org\r\n1\r\n"
    "<IntroText>\r\nWelcome\r\n\r\nGood luck\r\n</IntroText>\r\n"
    "<Reading>\r\nA passage\r\nLine one\r\nLine two\r\n</Reading>\r\n"
    "<QData>\r\n"
    "<QI>\r\nQ1\x80" "a\x80" "fa\x80" "1\x80" "b\x80" "fb\x80" "0\x80\x80\x80" "0\x80\x80\x80"
    "0\x80\x80\x80" "0\r\n</QI>\r\n"
    "<QI>\r\nTwo\r\nlines\x80x\x80\x80" "0\x80\x80\x80" "0\x80\x80\x80" "0\x80\x80\x80"
    "0\x80\x80\x80" "0\r\n</QI>\r\n"
    "</QData>\r\n";

TEST(QtdFileTest, WritesTheDocumentLineByLineWithCrLf) {
  EXPECT_EQ(QtdText(SmallDocument()), kSmallFile);
}

// The reader puts the placeholder "reserved" in slot 0 itself and leaves every modified flag
// clear.
TEST(QtdFileTest, ReadsBackWhatItWrote) {
  Result<QuizDocument> read = ParseQtd(kSmallFile);
  ASSERT_TRUE(read.ok()) << read.error().message;
  const QuizDocument expected = SmallDocument();
  EXPECT_EQ(read->properties.title, expected.properties.title);
  EXPECT_EQ(read->properties.author_name, expected.properties.author_name);
  EXPECT_EQ(read->properties.author_email, expected.properties.author_email);
  EXPECT_TRUE(read->properties.show_introduction);
  EXPECT_EQ(read->properties.introduction, expected.properties.introduction);
  EXPECT_EQ(read->passage.title, expected.passage.title);
  EXPECT_EQ(read->passage.text, expected.passage.text);
  ASSERT_EQ(read->question_count(), 2);
  EXPECT_EQ(read->questions[0], "reserved");
  EXPECT_EQ(read->questions[1], expected.questions[1]);
  // Line breaks typed into a field survive saving and reading.
  EXPECT_EQ(read->questions[2], expected.questions[2]);
  EXPECT_FALSE(read->any_modified());
}

// The empty Reading block still has one empty line for its title, while the empty introduction has
// no lines at all. Reading such a file yields only the placeholder.
TEST(QtdFileTest, EmptyDocumentWritesEmptySectionsAndReadsBackWithoutQuestions) {
  QuizDocument empty;
  empty.version = "1.2.3.4";
  const std::string text = QtdText(empty);
  EXPECT_EQ(text,
            "Quorel Tutor Version 1.2.3.4\r\n\r\n\r\n\r\n0\r\n<IntroText>\r\n</IntroText>\r\n"
            "<Reading>\r\n\r\n</Reading>\r\n<QData>\r\n</QData>\r\n");
  Result<QuizDocument> read = ParseQtd(text);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->questions, std::vector<std::string>{"reserved"});
  EXPECT_EQ(read->properties.title, "");
  EXPECT_EQ(read->properties.introduction, "");
  EXPECT_EQ(read->passage.text, "");
}

// The title and the passage title take one line each. A line break inside them is written as a
// single space, so "two\r\nlines" cannot push text into the author-name line.
TEST(QtdFileTest, OneLineTextsCannotSpillIntoTheNextItem) {
  QuizDocument document;
  document.properties.title = "two\r\nlines";
  document.passage.title = "passage\ntitle";
  Result<QuizDocument> read = ParseQtd(QtdText(document));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->properties.title, "two lines");
  EXPECT_EQ(read->properties.author_name, "");
  EXPECT_EQ(read->passage.title, "passage title");
}

// Stray carriage returns in the multi-line texts and in a record come back byte for byte after a
// write and a read.
TEST(QtdFileTest, CarriageReturnsInsideTextsComeBackAsTyped) {
  QuizDocument document;
  document.properties.introduction = "windows\r\nbreak\r\r\n\r";
  document.passage.text = "\r";
  document.questions.push_back(R("line\r\nbreak|||0|||0|||0|||0|||0\r"));
  Result<QuizDocument> read = ParseQtd(QtdText(document));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->properties, document.properties);
  EXPECT_EQ(read->passage, document.passage);
  EXPECT_EQ(read->questions[1], document.questions[1]);
}

// Builds a file with LF-only line ends, fixed property lines and empty introduction and reading
// sections. The given flag line and question data are placed verbatim, so each test varies only
// those parts.
std::string FileWith(const std::string& flag_line, const std::string& qdata) {
  return "Quorel Tutor Version 9.9.9.9\nT\nA\nE\n" + flag_line +
         "\n<IntroText>\n</IntroText>\n<Reading>\n\n</Reading>\n" + qdata;
}

// Only a first character of '1' sets the flag. "10" gives true, while " 1", "x" and an empty line
// give false.
TEST(QtdFileTest, IntroductionFlagIsSetOnlyByALeadingOne) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"10", true}, {"0", false}, {"", false}, {"x", false}, {" 1", false}};
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    Result<QuizDocument> read = ParseQtd(FileWith(line, "<QData>\n</QData>\n"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->properties.show_introduction, expected);
  }
}

TEST(QtdFileTest, ReaderIsLenientAboutLayoutItDoesNotNeed) {
  // A 5000-character line checks that the reader keeps long lines whole and does not cut them at
  // some length.
  const std::string long_line(5000, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"lines between records are skipped",
       FileWith("0", "<QData>\njunk\n<QI>\na\n</QI>\nmore junk\n<QI>\nb\n</QI>\n</QData>\n"),
       {"a", "b"}},
      {"junk after the last record ends at the closing marker",
       FileWith("0", "<QData>\n<QI>\na\n</QI>\njunk\n</QData>\n"), {"a"}},
      {"markers match at the start of a line",
       FileWith("0", "<QData>trailing\n<QI>x\na\n</QI>y\n</QData>z"), {"a"}},
      {"empty lines inside a record are kept as line breaks",
       FileWith("0", "<QData>\n<QI>\na\n\nb\n</QI>\n</QData>\n"), {"a\n\nb"}},
      {"an empty record", FileWith("0", "<QData>\n<QI>\n</QI>\n</QData>\n"), {""}},
      {"long lines are kept whole",
       FileWith("0", "<QData>\n<QI>\n" + long_line + "\n</QI>\n</QData>\n"), {long_line}},
      {"the last line needs no line end", FileWith("0", "<QData>\n</QData>"), {}},
      {"anything after the question data is ignored",
       FileWith("0", "<QData>\n</QData>\n<QI>\na\n</QI>\n"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<QuizDocument> read = ParseQtd(c.file);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // Every expected list starts with the placeholder the reader adds.
    std::vector<std::string> expected{"reserved"};
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(read->questions, expected);
  }
}

// The closing marker is matched at the start of any line. The introduction therefore stops after
// "kept", and the rest of that line and the line "lost" are not part of it.
TEST(QtdFileTest, SectionEndsAtALineBeginningWithItsClosingMarker) {
  QuizDocument document;
  document.properties.introduction = "kept\n</IntroText> looks like the end\nlost";
  Result<QuizDocument> read = ParseQtd(QtdText(document));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->properties.introduction, "kept");
}

// Each truncation must fail with the first marker that was not found. For example,
// find("<Reading>") + 11 cuts just after "<Reading>\r\n", which is 9 + 2 bytes. The title line is
// then missing, and the error names "</Reading>". A file that stops before its flag line still
// reports "<IntroText>".
TEST(QtdFileTest, FileEndingBeforeAMarkerNamesTheMissingMarker) {
  const std::string full(kSmallFile);
  const std::pair<std::string, std::string> cases[] = {
      {"", "<IntroText>"},
      {"Quorel Tutor Version 1\r\nT\r\nA\r\n", "<IntroText>"},
      {full.substr(0, full.find("<IntroText>")), "<IntroText>"},
      {full.substr(0, full.find("</IntroText>")), "</IntroText>"},
      {full.substr(0, full.find("<Reading>")), "<Reading>"},
      {full.substr(0, full.find("<Reading>") + 11), "</Reading>"},
      {full.substr(0, full.find("</Reading>")), "</Reading>"},
      {full.substr(0, full.find("<QData>")), "<QData>"},
      {full.substr(0, full.find("</QI>")), "</QI>"},
      {full.substr(0, full.find("</QData>")), "</QData>"},
  };
  for (const auto& [text, marker] : cases) {
    SCOPED_TRACE(marker);
    Result<QuizDocument> read = ParseQtd(text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "the file ends before \"" + marker + "\"");
  }
}

// A successful `Write` clears all three modified flags and writes exactly the bytes of
// `kSmallFile`. `Read` records the path it read from.
TEST(QtdFileTest, WriteAndReadThroughTheFileSystem) {
  const auto folder = TempFolder("roundtrip");
  const auto path = folder / "quiz.qtd";
  QuizDocument document = SmallDocument();
  document.questions_modified = document.properties_modified = document.passage_modified = true;
  ASSERT_TRUE(Write(document, path).ok());
  EXPECT_FALSE(document.any_modified());
  EXPECT_EQ(*ReadWholeFile(path), kSmallFile);

  QuizDocument read;
  ASSERT_TRUE(Read(read, path).ok());
  EXPECT_EQ(read.file_path, path.string());
  EXPECT_EQ(read.questions, (std::vector<std::string>{"reserved", document.questions[1],
                                                      document.questions[2]}));
}

// A failed `Read` leaves the questions, properties and path untouched. The error text starts with
// "Error opening file" when the file cannot be opened, and with "Error reading file <path>: "
// followed by the parse error when its contents are bad.
TEST(QtdFileTest, FailuresLeaveTheDocumentAndTheOldFileAsTheyWere) {
  const auto folder = TempFolder("failures");
  QuizDocument document = SmallDocument();
  document.file_path = "/kept/path.qtd";
  document.questions_modified = true;
  const QuizDocument before = document;

  const auto missing = folder / "missing.qtd";
  Status status = Read(document, missing);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "Error opening file " + missing.string());

  const auto truncated = folder / "truncated.qtd";
  const std::string full(kSmallFile);
  // Writes the file directly so that the cut text reaches disk without going through `QtdText`.
  ASSERT_TRUE(WriteFileAtomically(truncated, full.substr(0, full.find("</QData>"))).ok());
  status = Read(document, truncated);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message,
            "Error reading file " + truncated.string() + ": the file ends before \"</QData>\"");
  EXPECT_EQ(document.questions, before.questions);
  EXPECT_EQ(document.properties.title, before.properties.title);
  EXPECT_EQ(document.file_path, before.file_path);

  // The parent folder does not exist, so opening fails, and `questions_modified` must stay set
  // because nothing was saved.
  const auto unwritable = folder / "no such folder" / "quiz.qtd";
  status = Write(document, unwritable);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "Error opening file " + unwritable.string());
  EXPECT_TRUE(document.questions_modified);
}

}  // namespace
}  // namespace tavel::quiz
