/*
 * Builds the multiple-choice exercise file for a quiz document as one string and writes it to
 * disk. A file-local Lines buffer collects fixed lines and tagged elements, each ended by CR LF,
 * and passes document texts through Content for escaping. JbcText fills the buffer in the file's
 * order: header, title, an empty reading section, one record per stored question, then fixed
 * configuration that includes the two option addresses. ExportJbc hands the finished text to
 * WriteFileAtomically and turns a failure into the "Error opening file" message.
 */
#include "quiz/core/jbc_export.h"

#include <initializer_list>
#include <string_view>

#include "tavel/files.h"

namespace tavel::quiz {
namespace {

// Document texts are element content: markup characters are escaped so that a "<" or
// "&" typed into a question cannot break the file, and line breaks become CR LF.
std::string Content(std::string_view text) {
  std::string out;
  // Escaping only lengthens the text, so the input size is a lower bound for the output.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\n':
        // A CR already in front of the break is kept and not doubled: "a\r\nb" stays "a\r\nb",
        // while "a\nb" becomes "a\r\nb".
        if (out.empty() || out.back() != '\r') out += '\r';
        out += '\n';
        break;
      // Every other byte, including quotes and bytes above 127, is copied unchanged.
      default: out += c;
    }
  }
  return out;
}

// Accumulates the file text. Fixed lines given to Add are written verbatim, so any markup
// characters in them must already be escaped, as "=&gt;" is below.
class Lines {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  void Add(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) Add(line);
  }
  // Only the content is escaped and the tag is written as given. For example, Element("title",
  // "A<B") adds "<title>A&lt;B</title>" and CR LF.
  void Element(std::string_view tag, std::string_view content) {
    text_ += '<';
    text_ += tag;
    text_ += '>';
    text_ += Content(content);
    text_ += "</";
    text_ += tag;
    text_ += ">\r\n";
  }
  // Moves the text out, so this is the last call on the buffer.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

// replace_extension swaps the last extension or appends one: "quiz.qtd" and "quiz" both give
// "quiz.jbc". The parameter is const, so a copy is changed.
std::filesystem::path SuggestedJbcPath(const std::filesystem::path& document_path) {
  std::filesystem::path path = document_path;
  return path.replace_extension(".jbc");
}

std::string JbcText(const QuizDocument& document, const JbcExportOptions& options) {
  Lines out;
  out.Add({"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<hotpot-jbc-file>",
           "<version>5</version>", "<data>"});
  out.Element("title", document.properties.title);
  out.Add("");
  // The passage is not exported: the exercise has no reading.
  out.Add({"<reading>", "<include-reading>0</include-reading>", "<include-timer>0</include-timer>",
           "<time-limit>0</time-limit>", "<internal-reading>0</internal-reading>",
           "<path-to-reading></path-to-reading>", "<reading-title></reading-title>",
           "<reading-text></reading-text>", "</reading>", ""});
  out.Add({"<questions>", ""});
  // Starts at 1 because entry 0 is the placeholder. A document holding only the placeholder yields
  // an empty questions section.
  for (size_t i = 1; i < document.questions.size(); ++i) {
    // Parse fills absent fields with empty text, so every question gets exactly five answer
    // elements, blank ones included.
    const QuestionFields fields = Parse(document.questions[i]);
    out.Add("<question-record>");
    out.Element("question", fields.question);
    out.Add("<must-select-all>1</must-select-all>");
    for (const Answer& answer : fields.answers) {
      out.Add("<answer>");
      out.Element("text", answer.text);
      out.Add(answer.correct ? "<correct>1</correct>" : "<correct>0</correct>");
      out.Element("feedback", answer.feedback);
      out.Add("</answer>");
    }
    out.Add({"</question-record>", ""});
  }
  out.Add({"</questions>", "</data>", ""});
  out.Add({"<hotpot-config-file>", "<jbc>",
           "<exercise-subtitle>Multiple-choice exercise</exercise-subtitle>",
           "<instructions>Choose the correct answer for each question.</instructions>",
           "<guess-correct>Correct!</guess-correct>",
           "<guess-incorrect>Sorry! Try again.</guess-incorrect>",
           "<next-ex-url>nextpage.htm</next-ex-url>", "<send-email>0</send-email>",
           "<top-frame-size>25</top-frame-size><top-frame-units>%</top-frame-units>",
           "<continuous-scoring>1</continuous-scoring>", "<shuffle-questions>0</shuffle-questions>",
           "<shuffle-answers>0</shuffle-answers>", "<show-one-by-one>1</show-one-by-one>",
           "<show-limited-questions>0</show-limited-questions>",
           "<questions-to-show>3</questions-to-show>", "</jbc>", ""});
  // This line appears twice in the global section, and one constant keeps both copies equal.
  constexpr std::string_view kCorrectFirstTime =
      "<correct-first-time>Questions answered correctly first time: </correct-first-time>";
  out.Add({"<global>", "<your-score-is>Your score is </your-score-is>",
           "<correct-indicator>:-)</correct-indicator>", "<incorrect-indicator>X</incorrect-indicator>",
           kCorrectFirstTime, "<remaining-time>Remaining time:</remaining-time>",
           "<start-reading>Start reading</start-reading>",
           "<show-reading-again>Show reading again</show-reading-again>",
           "<times-up>Your time is over!</times-up>",
           "<click-to-show>Click on the button to see the reading.</click-to-show>",
           "<next-ex-caption>=&gt;</next-ex-caption>", "<back-caption>&lt;=</back-caption>",
           "<contents-caption>Index</contents-caption>", "<include-next-ex>1</include-next-ex>",
           "<include-contents>1</include-contents>", "<include-back>1</include-back>",
           "<contents-url>index.htm</contents-url>", "<graphic-url></graphic-url>",
           "<font-face>Geneva,Arial</font-face>", "<page-bg-color>#ffffff</page-bg-color>",
           "<title-color>#000033</title-color>", "<ex-bg-color>#bbbbee</ex-bg-color>",
           "<text-color>#000000</text-color>", "<link-color>#0000ff</link-color>",
           "<vlink-color>#0000cc</vlink-color>", "<nav-bar-color>#000066</nav-bar-color>"});
  // The option addresses are escaped like document texts, so a "&" in a URL query is written as
  // "&amp;".
  out.Element("formmail-url", options.formmail_url);
  out.Element("email", options.email);
  out.Add({"<name-please>Please enter your name:</name-please>", kCorrectFirstTime,
           "<check-caption>Check</check-caption>", "<ok-caption>OK</ok-caption>", "</global>",
           "</hotpot-config-file>", "</hotpot-jbc-file>"});
  return out.Take();
}

Status ExportJbc(const QuizDocument& document, const std::filesystem::path& path,
                 const JbcExportOptions& options) {
  // The whole text is built before the write starts. Any failure reported by WriteFileAtomically
  // gives the same message, naming only the path.
  if (!WriteFileAtomically(path, JbcText(document, options))) {
    return Error{"Error opening file " + path.string()};
  }
  return Ok();
}

}  // namespace tavel::quiz
