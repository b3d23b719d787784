/*
 * Writes a quiz document as one self-contained web page. QuizJson walks the document's properties,
 * passage and questions through a small Json writer. That writer's Text converts every stored text
 * to Unicode with TamilToUnicode. QuizHtml places that JSON in a script element of type
 * application/json, between the fixed style part and the script part. In the browser, the page
 * script reads that data, drops questions whose answers are all empty and runs the quiz.
 * TamilToUnicode loads two matrix files once and then reuses one buffer for each conversion, so
 * one object serves a whole export.
 */
#include "quiz/core/html_export.h"

#include <cstdio>
#include <utility>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "tavel/files.h"
#include "tavel/one_byte_tamil.h"
#include "tavel/text.h"
#include "tavel/utf.h"

namespace tavel::quiz {
namespace {

constexpr char kTsciiMatrix[] = "tscii17_tamil.mtx";
constexpr char kUnicodeMatrix[] = "Unicode_s.mtx";

// A JSON string that is also safe inside a <script> element: no "</script>", no "<!--",
// and no line separators that old script parsers take for line ends.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else if (c == 0xE2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                   (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
          out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void AppendHtmlText(std::string& out, std::string_view utf8) { AppendMarkupEscaped(out, utf8); }

// Writes JSON in order, without building a tree. fresh_ is true right after an opening bracket or
// a key, when the next item needs no comma. Every other value, key or opening bracket writes a
// comma first. Close writes no comma and clears fresh_, so the next sibling gets one.
class Json {
 public:
  explicit Json(TamilToUnicode& toUnicode) : toUnicode_(toUnicode) {}
  void Key(std::string_view key) {
    Comma();
    AppendJsonString(out_, key);
    out_ += ':';
    fresh_ = true;
  }
  void Text(std::string_view bytes) {
    Comma();
    // Keys are written as given. Every text value goes through the converter first, so all stored
    // quiz texts reach the page in Unicode.
    AppendJsonString(out_, toUnicode_.Convert(bytes));
  }
  void Bool(bool value) {
    Comma();
    out_ += value ? "true" : "false";
  }
  void Number(int value) {
    Comma();
    out_ += std::to_string(value);
  }
  void Open(char bracket) {
    Comma();
    out_ += bracket;
    fresh_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    fresh_ = false;
  }
  std::string Take() { return std::move(out_); }

 private:
  // Example: after Open('{'), Key("a") writes "a": with no comma and Number(1) writes 1 with none.
  // Key("b") then adds a comma, giving {"a":1,"b":.
  void Comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  // Held by reference, so the converter must outlive the writer.
  TamilToUnicode& toUnicode_;
  std::string out_;
  bool fresh_ = true;
};

std::string QuizJson(const QuizDocument& document, TamilToUnicode& toUnicode) {
  Json json(toUnicode);
  json.Open('{');
  json.Key("title");
  json.Text(document.properties.title);
  json.Key("author");
  json.Text(document.properties.author_name);
  json.Key("intro");
  // When the introduction is switched off, an empty string is written, and the page keeps its
  // intro block hidden.
  json.Text(document.properties.show_introduction ? document.properties.introduction : "");
  json.Key("passageTitle");
  json.Text(document.passage.title);
  json.Key("passage");
  json.Text(document.passage.text);
  json.Key("questions");
  json.Open('[');
  // Questions are read from questions[1] up to question_count(), so element 0 is never exported.
  // The number written is that index, and the page uses it as the list number of each wrongly
  // answered question.
  for (int i = 1; i <= document.question_count(); ++i) {
    const QuestionFields fields = Parse(document.questions[static_cast<size_t>(i)]);
    json.Open('{');
    json.Key("number");
    json.Number(i);
    json.Key("text");
    json.Text(fields.question);
    json.Key("answers");
    json.Open('[');
    // Every answer is written, empty ones included. The page skips the empty ones when it makes
    // buttons, but each button keeps its answer's position in this array as its data-index.
    for (const Answer& answer : fields.answers) {
      json.Open('{');
      json.Key("text");
      json.Text(answer.text);
      json.Key("feedback");
      json.Text(answer.feedback);
      json.Key("correct");
      json.Bool(answer.correct);
      json.Close('}');
    }
    json.Close(']');
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  return json.Take();
}

// The page's style and script. The script keeps to what every browser has had for years
// and puts texts in place through textContent only, so no quiz text is read as markup.
constexpr std::string_view kHead = R"page(<!DOCTYPE html>
<html lang="ta">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)page";

// Closes the title element that QuizHtml has filled with the escaped title, and ends by opening
// the JSON data element.
constexpr std::string_view kStyle = R"page(</title>
<style>
body { font-family: "Noto Sans Tamil", "Lohit Tamil", sans-serif; max-width: 48em; margin: 1em auto; padding: 0 1em; line-height: 1.6; color: #000; background: #fff; }
h1 { color: #000033; }
.passage { white-space: pre-wrap; background: #f4f4fb; padding: .5em 1em; border-radius: 4px; }
.intro { white-space: pre-wrap; }
#question-text { font-weight: bold; white-space: pre-wrap; }
.answer { display: block; width: 100%; text-align: left; margin: .3em 0; padding: .4em .8em; font: inherit; cursor: pointer; }
.answer.right, .answer.right:disabled { background: #cfeccf; color: #000; }
.answer.wrong, .answer.wrong:disabled { background: #f6d0d0; color: #000; }
#verdict.right { color: #006600; font-weight: bold; }
#verdict.wrong { color: #990000; font-weight: bold; }
#feedback { white-space: pre-wrap; }
#next, #again { font: inherit; padding: .4em 1.2em; margin-top: .5em; }
[hidden] { display: none !important; }
</style>
</head>
<body>
<h1 id="title"></h1>
<p id="author"></p>
<div id="intro" class="intro" hidden></div>
<section id="passage-box" hidden><h2 id="passage-title"></h2><div id="passage" class="passage"></div></section>
<section id="question-box" hidden>
<h2 id="progress"></h2>
<p id="question-text"></p>
<div id="answers"></div>
<p id="verdict" role="status"></p>
<p id="feedback"></p>
<button id="next" type="button" disabled>Next question</button>
</section>
<section id="result-box" hidden>
<h2 id="score"></h2>
<div id="wrong-box"><p>Questions answered wrongly:</p><ol id="wrong-list"></ol></div>
<button id="again" type="button">Try again</button>
</section>
<script type="application/json" id="quiz-data">)page";

// Closes the data element. The script counts only questions that have a non-empty answer, so the
// progress line and the score cover just those. A score of 2 of 3 gives Math.round(66.67), shown
// as "Your score is 2 / 3 (67%)". The chosen flag ignores every click after the first on a
// question, and Next does nothing until an answer is picked. A quiz with no questions shows "This
// quiz has no questions." and hides Try again.
constexpr std::string_view kScript = R"page(</script>
<script>
(function () {
  "use strict";
  var quiz = JSON.parse(document.getElementById("quiz-data").textContent);
  var questions = quiz.questions.filter(function (q) {
    return q.answers.some(function (a) { return a.text !== ""; });
  });
  var byId = function (id) { return document.getElementById(id); };
  var current = 0, chosen = false, score = 0, wrong = [];

  function setText(id, text) { byId(id).textContent = text; }
  function scoreText() {
    var percent = questions.length ? Math.round(score * 100 / questions.length) : 0;
    return "Your score is " + score + " / " + questions.length + " (" + percent + "%)";
  }

  function showQuestion() {
    var q = questions[current];
    chosen = false;
    setText("progress", "Question " + (current + 1) + " of " + questions.length);
    setText("question-text", q.text);
    setText("verdict", "");
    byId("verdict").className = "";
    setText("feedback", "");
    byId("next").disabled = true;
    byId("next").textContent = current + 1 < questions.length ? "Next question" : "Show my score";
    var box = byId("answers");
    while (box.firstChild) box.removeChild(box.firstChild);
    q.answers.forEach(function (a, i) {
      if (a.text === "") return;
      var b = document.createElement("button");
      b.type = "button";
      b.className = "answer";
      b.setAttribute("data-index", String(i));
      b.textContent = a.text;
      b.addEventListener("click", function () { choose(i, b); });
      box.appendChild(b);
    });
    var first = box.querySelector("button");
    if (first) first.focus();
  }

  function choose(i, button) {
    if (chosen) return;
    chosen = true;
    var q = questions[current], a = q.answers[i];
    if (a.correct) { score++; } else { wrong.push(q); }
    button.className += a.correct ? " right" : " wrong";
    setText("verdict", a.correct ? "Correct!" : "Sorry, that is not right.");
    byId("verdict").className = a.correct ? "right" : "wrong";
    setText("feedback", a.feedback);
    var answers = byId("answers").querySelectorAll("button");
    for (var k = 0; k < answers.length; k++) {
      answers[k].disabled = true;
      if (q.answers[Number(answers[k].getAttribute("data-index"))].correct && answers[k] !== button) {
        answers[k].className += " right";
      }
    }
    byId("next").disabled = false;
    byId("next").focus();
  }

  function showResult() {
    byId("question-box").hidden = true;
    byId("result-box").hidden = false;
    setText("score", scoreText());
    var list = byId("wrong-list");
    while (list.firstChild) list.removeChild(list.firstChild);
    wrong.forEach(function (q) {
      var item = document.createElement("li");
      item.value = q.number;
      item.textContent = q.text;
      list.appendChild(item);
    });
    byId("wrong-box").hidden = wrong.length === 0;
    byId("again").focus();
  }

  function start() {
    current = 0; score = 0; wrong = [];
    byId("result-box").hidden = true;
    if (questions.length === 0) {
      setText("score", "This quiz has no questions.");
      byId("result-box").hidden = false;
      byId("wrong-box").hidden = true;
      byId("again").hidden = true;
      return;
    }
    byId("question-box").hidden = false;
    showQuestion();
  }

  byId("next").addEventListener("click", function () {
    if (!chosen) return;
    current++;
    if (current < questions.length) { showQuestion(); } else { showResult(); }
  });
  byId("again").addEventListener("click", start);

  document.title = quiz.title || "Quiz";
  setText("title", quiz.title);
  setText("author", quiz.author);
  byId("author").hidden = quiz.author === "";
  if (quiz.intro !== "") { setText("intro", quiz.intro); byId("intro").hidden = false; }
  if (quiz.passage !== "" || quiz.passageTitle !== "") {
    setText("passage-title", quiz.passageTitle);
    setText("passage", quiz.passage);
    byId("passage-box").hidden = false;
  }
  start();
})();
</script>
</body>
</html>
)page";

}  // namespace

// Reads both matrices from the given folder. The first one that fails ends the load with its path
// and reason, and no converter is made.
Result<TamilToUnicode> TamilToUnicode::Load(const std::filesystem::path& matrixFolder) {
  MTX tscii;
  MTX unicode;
  for (auto [mtx, name] : {std::pair{&tscii, kTsciiMatrix}, std::pair{&unicode, kUnicodeMatrix}}) {
    const std::filesystem::path path = matrixFolder / name;
    auto read = mtx->Read(path);
    if (!read) return Error{"Cannot read the matrix " + path.string() + ": " + read.error().message};
  }
  return TamilToUnicode(std::make_unique<LineConverter>(tscii, unicode));
}

TamilToUnicode::TamilToUnicode(std::unique_ptr<LineConverter> converter)
    : converter_(std::move(converter)) {}
TamilToUnicode::TamilToUnicode(TamilToUnicode&&) noexcept = default;
TamilToUnicode& TamilToUnicode::operator=(TamilToUnicode&&) noexcept = default;
TamilToUnicode::~TamilToUnicode() = default;

// Runs the bytes through the LineConverter built from the two matrices into oneByte_. That member
// buffer is reused by every call, so Convert is not reentrant on one object. Each one-byte code is
// then mapped to a code point and appended as UTF-8. Reserving twice the size is only a first
// guess, and the string grows as needed.
std::string TamilToUnicode::Convert(std::string_view bytes) {
  converter_->ConvertLine(bytes, false, false, oneByte_);
  std::string out;
  out.reserve(oneByte_.size() * 2);
  for (char c : oneByte_) AppendUtf8(out, UnicodeFromOneByteTamil(static_cast<unsigned char>(c)));
  return out;
}

std::string QuizHtml(const QuizDocument& document, TamilToUnicode& toUnicode) {
  std::string page(kHead);
  // The title appears twice in the page: escaped as markup inside the title element here, and as a
  // JSON string in the data, which the script then sets as document.title.
  AppendHtmlText(page, toUnicode.Convert(document.properties.title));
  page += kStyle;
  page += QuizJson(document, toUnicode);
  page += kScript;
  return page;
}

Status ExportHtml(const QuizDocument& document, TamilToUnicode& toUnicode,
                  const std::filesystem::path& path) {
  // The whole page is built in memory before the write. Any write failure gives the same message,
  // naming only the path.
  if (!WriteFileAtomically(path, QuizHtml(document, toUnicode))) {
    return Error{"Error opening file " + path.string()};
  }
  return Ok();
}

}  // namespace tavel::quiz
