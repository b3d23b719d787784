// Helpers for tests of the suite's windows on Qt's offscreen platform:
//
//   class MyFormTest : public tavel::ui::testing::WindowTest {};
//   TEST_F(MyFormTest, SavesTheName) {
//     TMyForm form(program().settings());
//     Find<QLineEdit>(&form, "edName")->setText("x");
//     answers.Answer(MessageAnswer::kYes);              // the next box's answer
//     Find<QPushButton>(&form, "btnOk")->click();
//     EXPECT_EQ(StoredSettings().NameEnglish, "x");
//   }
//
// Every test program gets a temporary home: HOME, XDG folders, the registry and the shared
// block are its own, and USER_HOME is not inherited.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/tavelini.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/window_program.h"

namespace tavel::ui::testing {

// Points the process's home, XDG folders, registry and shared block into a new temporary
// folder (removed at the end) and selects the offscreen platform unless one is chosen.
class KitEnvironment {
 public:
  KitEnvironment();
  ~KitEnvironment();
  KitEnvironment(const KitEnvironment&) = delete;
  KitEnvironment& operator=(const KitEnvironment&) = delete;
  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path home_;
};

// Answers message boxes in order; a box nobody expected fails the test and is closed as
// Escape would close it.
class AnsweringMessageBoxes : public MessageBoxes {
 public:
  void Answer(MessageAnswer answer) { answers_.push_back(answer); }
  MessageAnswer Show(const MessageRequest& request, QWidget* parent) override;
  std::vector<MessageRequest> asked;
  bool allAnswered() const { return answers_.empty(); }

 private:
  std::deque<MessageAnswer> answers_;
};

// Records what the windows ask the desktop to open or start, and does neither.
class RecordingDesktop {
 public:
  RecordingDesktop();
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> started;  // program, then its arguments

 private:
  ScopedDesktop scope_;
};

// The control named `name` under `root`; a failure of the test when there is none.
template <typename T>
T* Find(QWidget* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) ADD_FAILURE() << "no control " << name << " in " << root->objectName().toStdString();
  return found;
}

// The settings as they are stored now, read afresh.
TAVELINI StoredSettings(SettingsCopy copy = SettingsCopy::ControlPanel);

// A test suite whose tests share one offscreen window program in a temporary home.
// Message boxes are answered by `answers` and the desktop is recorded in `desktop`.
class WindowTest : public ::testing::Test {
 protected:
  static WindowProgram& program();
  void SetUp() override;
  void TearDown() override;

  AnsweringMessageBoxes answers;
  std::unique_ptr<ScopedMessageBoxes> answering;
  std::unique_ptr<RecordingDesktop> desktop;
};

}  // namespace tavel::ui::testing
