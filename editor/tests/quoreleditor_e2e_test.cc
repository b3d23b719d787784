// quoreleditor as a real program on a desktop of its own: a word typed through IBus and the
// engine, saved with the keyboard, and read back by LibreOffice and by rtfshift.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/core/rtf_reader.h"
#include "engine/charset.h"
#include "platform/bus/bus.h"
#include "platform/testing/testing.h"
#include "rtfconv/rtf_stream.h"
#include "tavel/cp1252.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::editor {
namespace {

namespace fs = std::filesystem;
constexpr char kWord[] = "வணக்கம்";

// The text of a document run by run, with the font each run is in.
class RunsSink final : public RichTextSink {
 public:
  struct Run {
    std::string font;
    std::u16string text;
  };
  void Fonts(const std::vector<FontInfo>& fonts, int defaultFont) override {
    fonts_ = fonts;
    default_ = defaultFont;
  }
  void Text(std::u16string_view text, const CharFormat& format) override {
    const int index = format.font >= 0 ? format.font : default_;
    const std::string font =
        index >= 0 && index < static_cast<int>(fonts_.size()) ? fonts_[static_cast<size_t>(index)].nameUtf8 : "";
    if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
    runs.back().text += text;
  }
  void InsertPicture(const Picture&, const CharFormat&) override {}
  void EndParagraph(const ParagraphFormat&) override {}
  void EndDocument(const ParagraphFormat&, bool) override {}
  std::vector<Run> runs;

 private:
  std::vector<FontInfo> fonts_;
  int default_ = -1;
};

class QuorelEditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ui::testing::IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
    ASSERT_TRUE(started) << started.error().message;
    desktop = std::move(*started);
    // A stand-in control panel, so that the editor does not try to start one.
    auto panel = platform::WindowClass::Register("TTavelSetup", [](uint32_t, uint64_t, int64_t) { return int64_t{0}; });
    ASSERT_TRUE(panel) << panel.error().message;
    controlPanel = std::move(*panel);
    setenv("LD_LIBRARY_PATH", TAVRTL_DIR, 1);  // the editor finds the engine as installed programs do
    ASSERT_TRUE(ui::BindEngine(engine, TAVRTL_LIBRARY));
    ASSERT_TRUE(engine.SetLayout(engine::kLayoutTavel));
  }

  // Starts the editor on an empty document at `file`, types "vaNakkam" in Tamil mode and
  // saves with Ctrl+S; answers the saved file once it holds the word's document.
  std::string TypeAndSave(const fs::path& file) {
    EXPECT_TRUE(WriteFileAtomically(file, "{\\rtf1\\ansi }"));
    auto editor = desktop->StartProgram({QUORELEDITOR_PROGRAM, file.string()});
    EXPECT_TRUE(editor) << editor.error().message;
    if (!editor) return {};
    // The start file is opened when the window is first activated.
    EXPECT_TRUE(desktop->Xdotool(
        {"search", "--sync", "--onlyvisible", "--name", "Untitled - Quorel Editor", "windowfocus", "--sync"}));
    EXPECT_TRUE(desktop->Xdotool(
        {"search", "--sync", "--onlyvisible", "--name", file.filename().string() + " - Quorel Editor"}));
    EXPECT_TRUE(desktop->Xdotool(
        {"key", "--delay", "60", "F12", "v", "a", "shift+n", "a", "k", "k", "a", "m", "space", "F12", "ctrl+s"}));
    std::string saved;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      auto content = ReadWholeFile(file);
      if (content && content->find("\\par") != std::string::npos) {
        saved = *content;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Saved, so Exit closes without the save question.
    EXPECT_TRUE(desktop->Xdotool({"key", "ctrl+q"}));
    EXPECT_EQ(editor->Wait(), 0);
    return saved;
  }

  static std::vector<RunsSink::Run> Runs(const std::string& rtf) {
    rtf::StringSource source(rtf);
    RunsSink sink;
    EXPECT_TRUE(ReadRtf(source, sink));
    return sink.runs;
  }

  std::unique_ptr<ui::testing::IBusDesktop> desktop;
  std::unique_ptr<platform::WindowClass> controlPanel;
  ui::EngineLink engine;
  tavel::testing::TempDir work;
};

TEST_F(QuorelEditorEndToEnd, TypedInUnicodeAndInTsciiTheWordReadsBackAsTamil) {
  ASSERT_TRUE(engine.SetEncoding(engine::kUnicodeTamil));
  const std::string unicode = TypeAndSave(work / "unicode.rtf");
  ASSERT_FALSE(unicode.empty());

  ASSERT_TRUE(engine.SetEncoding(engine::kTscii));
  const std::string tscii = TypeAndSave(work / "tscii.rtf");
  ASSERT_FALSE(tscii.empty());
  // The TSCII document holds the word's bytes in the TSCII font the editor chose.
  const std::string bytes = *ui::Utf8ToTamil(kWord, engine::kTscii);
  bool found = false;
  for (const RunsSink::Run& run : Runs(tscii)) {
    std::string runBytes;
    for (char16_t c : run.text) runBytes.push_back(static_cast<char>(UnicodeToCp1252(c).value_or('?')));
    if (runBytes.find(bytes) != std::string::npos) {
      found = true;
      EXPECT_TRUE(run.font.starts_with("TSCu_")) << run.font;
    }
  }
  EXPECT_TRUE(found) << tscii;

  // rtfshift turns the TSCII document into Unicode Tamil.
  setenv("USER_HOME", (work / "user").c_str(), 1);
  auto shift = tavel::testing::ChildProcess::Start({RTFSHIFT_PROGRAM, "--to", "unicode", (work / "tscii.rtf").string()});
  ASSERT_TRUE(shift) << shift.error().message;
  ASSERT_EQ(shift->Wait(), 0);
  ASSERT_TRUE(fs::exists(work / "Uni_tscii.rtf"));

  // LibreOffice reads both documents as the word.
  const char* soffice = "/usr/bin/soffice";
  ASSERT_TRUE(fs::exists(soffice)) << "soffice is not installed (scripts/deps/rtf.txt)";
  auto convert = tavel::testing::ChildProcess::Start(
      {soffice, "-env:UserInstallation=file://" + (work / "profile").string(), "--headless", "--norestore",
       "--nolockcheck", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", (work / "out").string(),
       (work / "unicode.rtf").string(), (work / "Uni_tscii.rtf").string()});
  ASSERT_TRUE(convert) << convert.error().message;
  ASSERT_EQ(convert->Wait(), 0);
  for (const char* name : {"unicode.txt", "Uni_tscii.txt"}) {
    SCOPED_TRACE(name);
    auto text = ReadWholeFile(work / "out" / name);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_NE(text->find(kWord), std::string::npos) << *text;
  }
}

}  // namespace
}  // namespace tavel::editor
