// The list of all questions, shown modally; activating a line chooses that question.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace tavel::quiz {

class TForm3 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm3(const std::vector<std::string>& lines, QWidget* parent = nullptr);

  // The line chosen (0-based), none when the list was closed without a choice.
  std::optional<int> chosen() const { return chosen_; }

 private:
  QListWidget* lbox_ = nullptr;
  std::optional<int> chosen_;
};

}  // namespace tavel::quiz
