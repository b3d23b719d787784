#include "quiz/ui/question_list.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "ui/text8.h"

namespace tavel::quiz {

TForm3::TForm3(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent) {
  setObjectName("TForm3");
  setWindowTitle("Quorel Tutor - Questions List");
  lbox_ = new QListWidget;
  lbox_->setObjectName("lbox");
  // The numbers are padded to line up, so the list needs the font's fixed-width digits.
  lbox_->setFont(ui::FontForEncoding(engine::kTscii));
  for (const std::string& line : lines) lbox_->addItem(ui::EightBitToQString(line));
  if (lbox_->count() > 0) lbox_->setCurrentRow(0);
  // Double click, or Enter for the keyboard.
  connect(lbox_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    chosen_ = lbox_->row(item);
    accept();
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(lbox_);
  resize(520, 360);
}

}  // namespace tavel::quiz
