/*
 * Shows the records of one message folder, one row each, and fills three read-only columns below
 * the list with the selected record's Tamil lines, plain text and recipients. Open loads the
 * folder into folder_, and Rebuild refills the list from its ListLines. Each change of the current
 * row calls ShowRecord, which parses the raw line with the same index from lines(). Delete goes
 * through the folder and then rebuilds the list. A double click or Enter parses the current row
 * into chosen_ and accepts the dialog. Widget row k is always read as record k of folder_, so the
 * list and the folder must stay in step.
 */
#include "sms/ui/sms_message_list.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/core/tamil_text.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::sms {
namespace {

constexpr int kTavel = 1;
// "Tamil message:" in Tavel bytes.
const std::string& TamilMessageLabel() {
  // Converted on the first call only and kept for the rest of the run, so the returned reference
  // stays valid.
  static const std::string label = *ui::Utf8ToTamil("தமிழ் செய்தி:", kTavel);
  return label;
}

}  // namespace

TForm_MessageList::TForm_MessageList(QWidget* parent) : QDialog(parent) {
  setObjectName("TForm_MessageList");
  auto* tools = new QToolBar(this);
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Adds a toolbar action whose tooltip and status tip are both `hint`. It also names the button
  // the toolbar creates for that action, so it can be found by object name, for example "sbOpen".
  // The lambda captures by reference and is only used inside this constructor.
  auto tool = [&](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                  void (TForm_MessageList::*slot)()) {
    auto* a = tools->addAction(style()->standardIcon(icon), text, this, slot);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    tools->widgetForAction(a)->setObjectName(name);
    return a;
  };
  tool("sbOpen", tr("&Open"), tr("Open Message"), QStyle::SP_DialogOpenButton, &TForm_MessageList::sbOpenClick);
  auto* del = tool("sbDelete", tr("&Delete"), tr("Delete Message"), QStyle::SP_TrashIcon,
                   &TForm_MessageList::sbDeleteClick);
  // The Delete key runs the same deletion as the toolbar button.
  del->setShortcut(QKeySequence::Delete);
  // Close goes through reject, so the result is Rejected and chosen_ keeps whatever it held
  // before.
  tool("sbClose", tr("&Close"), tr("Close Message List"), QStyle::SP_DialogCloseButton, &QDialog::reject);

  list_ = new QListWidget(this);
  list_->setObjectName("lbMessageList");
  QFont listFont = ui::FontForEncoding(kTavel, 11);
  listFont.setBold(true);
  list_->setFont(listFont);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // With no current row there is nothing to delete, so no menu is shown.
    if (list_->currentRow() < 0) return;
    QMenu menu(this);
    menu.addAction(tr("Delete"), this, &TForm_MessageList::sbDeleteClick);
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  // Clearing the list emits row -1, and ShowRecord treats that as a request to blank the columns.
  connect(list_, &QListWidget::currentRowChanged, this, &TForm_MessageList::ShowRecord);
  // Parses the raw record again rather than reading the widget's display text. Without a folder or
  // a current row it does nothing and the dialog stays open.
  auto take = [this] {
    const int row = list_->currentRow();
    if (!folder_ || row < 0) return;
    chosen_ = ParseRecord(folder_->lines()[static_cast<size_t>(row)]);
    accept();
  };
  connect(list_, &QListWidget::itemDoubleClicked, this, take);
  connect(list_, &QListWidget::itemActivated, this, take);  // Enter takes it too

  tamil_ = new QTextEdit(this);
  tamil_->setObjectName("memTamilMessage");
  tamil_->setReadOnly(true);
  tamil_->setFont(ui::FontForEncoding(kTavel, 11));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("memTextMessage");
  text_->setReadOnly(true);
  sentTo_ = new QListWidget(this);
  sentTo_->setObjectName("lbSentTo");

  auto* columns = new QGridLayout;
  auto* tamilLabel = new QLabel(QString::fromStdString(ui::Caption(TamilMessageLabel())), this);
  tamilLabel->setBuddy(tamil_);
  auto* textLabel = new QLabel(tr("Text Message:"), this);
  textLabel->setBuddy(text_);
  auto* sentLabel = new QLabel(tr("Sent to :"), this);
  sentLabel->setBuddy(sentTo_);
  columns->addWidget(tamilLabel, 0, 0);
  columns->addWidget(textLabel, 0, 1);
  columns->addWidget(sentLabel, 0, 2);
  columns->addWidget(tamil_, 1, 0);
  columns->addWidget(text_, 1, 1);
  columns->addWidget(sentTo_, 1, 2);
  // Gives the Tamil, text and recipient columns equal shares of the width.
  for (int c = 0; c < 3; ++c) columns->setColumnStretch(c, 1);

  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  status_ = new QLabel(bar);
  bar->addWidget(status_, 1);

  auto* layout = new QVBoxLayout(this);
  // Set as the layout's menu bar, the toolbar stays above the list and outside the stretching
  // rows.
  layout->setMenuBar(tools);
  layout->addWidget(list_, 1);
  layout->addLayout(columns, 1);
  layout->addWidget(bar);
  resize(760, 480);
}

QString TForm_MessageList::statusText() const { return status_->text(); }

bool TForm_MessageList::Open(const std::filesystem::path& folder) {
  auto loaded = MessageFolder::Load(folder);
  if (!loaded) {
    // The warning uses the parent widget rather than this dialog, so it can show before the dialog
    // is visible. On failure the previous folder_ and list stay as they were.
    ui::ShowMessage({windowTitle().trimmed().toStdString(), loaded.error().message, ui::MessageIcon::kWarning},
                    parentWidget());
    return false;
  }
  // Replaces any folder loaded earlier. Rebuild then shows the new folder and selects its first
  // row.
  folder_ = std::move(*loaded);
  Rebuild();
  return true;
}

void TForm_MessageList::Rebuild() {
  // Clearing the list also emits row -1 to ShowRecord, so the columns are blank before the new
  // rows arrive.
  list_->clear();
  tamil_->clear();
  text_->clear();
  sentTo_->clear();
  for (const auto& line : folder_->ListLines()) list_->addItem(ui::EightBitToQString(line));
  // Selecting row 0 fills the columns through ShowRecord. An empty folder leaves the list and all
  // three columns empty.
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void TForm_MessageList::ShowRecord(int index) {
  tamil_->clear();
  text_->clear();
  sentTo_->clear();
  // Rejects the -1 row from a cleared list and any index past the folder's lines.
  if (!folder_ || index < 0 || static_cast<size_t>(index) >= folder_->lines().size()) return;
  const MESGREC record = ParseRecord(folder_->lines()[static_cast<size_t>(index)]);
  std::string tamil;
  // Puts "\n" between lines but not after the last one. For example, {"a", "b", "", ""} becomes
  // "a\nb\n\n".
  for (size_t k = 0; k < record.tamil.size(); ++k) tamil += record.tamil[k] + (k + 1 < record.tamil.size() ? "\n" : "");
  ui::SetEncodedText(tamil_, tamil, kTavel);
  // Each byte of the text becomes one character through Latin-1.
  text_->setPlainText(QString::fromLatin1(record.text.data(), static_cast<qsizetype>(record.text.size())));
  for (const auto& r : record.recipients) sentTo_->addItem(QString::fromStdString(r));
}

void TForm_MessageList::sbDeleteClick() {
  const int row = list_->currentRow();
  if (!folder_ || row < 0) return;
  // If the folder reports an error, the list and selection are left untouched.
  auto deleted = folder_->Delete(static_cast<size_t>(row));
  if (!deleted) {
    ui::ShowError(windowTitle().trimmed().toStdString(), deleted.error().message, this);
    return;
  }
  Rebuild();
  // Rebuild has moved the selection to row 0, so the deleted row's position is selected again,
  // clamped to the last row. Deleting row 2 of 3 selects row 1. Deleting the only record gives
  // min(0, -1) = -1, which leaves nothing selected.
  list_->setCurrentRow(std::min(row, list_->count() - 1));
  status_->setText(tr("1 Message Deleted"));
}

void TForm_MessageList::sbOpenClick() {
  QFileDialog dialog(this, tr("Open SMS Message Folder"));
  dialog.setNameFilter(tr("SMS Message Folders (*.sms)"));
  dialog.setDefaultSuffix("sms");
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Starts the dialog in the directory of the folder already open, if there is one.
  if (folder_) dialog.setDirectory(QString::fromStdString(folder_->path().parent_path().string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::filesystem::path chosen = dialog.selectedFiles().front().toStdString();
  // A cancelled dialog or a path that no longer exists is ignored silently. Load errors are
  // reported inside Open.
  if (std::filesystem::exists(chosen)) Open(chosen);
}

}  // namespace tavel::sms
