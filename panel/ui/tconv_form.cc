/*
 * Converts a text file from one encoding to another in a dialog. The constructor fills both
 * encoding lists from the same `EncodingList`, builds the layout and wires the buttons.
 * `CnvConvertClick` checks the request, locks the inputs and starts `worker_`. The worker reports
 * progress, and then its result, through queued calls to the GUI thread, where `Done` joins it,
 * unlocks the form and emits `finished`. `running()` is true from the start until `Done` joins, or
 * until `StopWorker` joins. Cancelling only sets `cancel_`, which the converter polls; the
 * destructor and `closeEvent` set it too and block until the worker ends.
 */
#include "panel/ui/tconv_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "panel/converter/detect.h"
#include "ui/desktop.h"
#include "ui/messages.h"

namespace tavel::panel {

namespace {

constexpr char kFilters[] =
    "Text Files (*.txt);;Quorel Text Files (*.qtf *.qrt);;Rich Text Files (*.rtf);;HTML Files (*.html *.htm);;"
    "Source Code Files (*.c *.cpp *.h *.java);;All Files (*)";
constexpr char kHelpFile[] = "mtxfc.htm";

// Passes the length explicitly, so the view needs no terminating null and may hold embedded bytes.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QPushButton* Button(const char* name, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  return button;
}

}  // namespace

TConvForm::TConvForm(TAVELINI& settings, std::filesystem::path home, QWidget* parent)
    : QDialog(parent), settings_(settings), home_(std::move(home)), list_(EncodingList::Build(home_)) {
  setObjectName("TConvForm");
  setWindowTitle(tr("Text File Converter"));

  SrcFileType_ = new QComboBox;
  SrcFileType_->setObjectName("SrcFileType");
  DstFileType_ = new QComboBox;
  DstFileType_->setObjectName("DstFileType");
  // Both lists get every entry in the same order, so a combo index is also an index into
  // `list_.entries()`, as `CnvConvertClick` relies on.
  for (const EncodingEntry& entry : list_.entries()) {
    SrcFileType_->addItem(Q(entry.name));
    DstFileType_->addItem(Q(entry.name));
  }
  SrcFileName_ = new QLineEdit;
  SrcFileName_->setObjectName("SrcFileName");
  DstFileName_ = new QLineEdit;
  DstFileName_->setObjectName("DstFileName");
  SrcFileButton_ = Button("SrcFileButton", tr("&Pick File..."));
  DstFileButton_ = Button("DstFileButton", tr("P&ick File..."));
  SrcFileView_ = Button("SrcFileView", tr("&View File"));
  DstFileView_ = Button("DstFileView", tr("Vi&ew File"));

  auto* grid = new QGridLayout;
  const auto addSide = [grid](int row, const QString& caption, const QString& typeCaption, QComboBox* type, QLineEdit* name, QPushButton* pick,
                              QPushButton* view) {
    auto* label = new QLabel(caption);
    label->setBuddy(name);
    grid->addWidget(label, row, 0);
    grid->addWidget(name, row, 1);
    grid->addWidget(pick, row, 2);
    grid->addWidget(view, row, 3);
    auto* typeLabel = new QLabel(typeCaption);
    typeLabel->setBuddy(type);
    grid->addWidget(typeLabel, row + 1, 0);
    grid->addWidget(type, row + 1, 1, 1, 3);
  };
  addSide(0, tr("&Source file :"), tr("E&ncoding :"), SrcFileType_, SrcFileName_, SrcFileButton_, SrcFileView_);
  addSide(2, tr("&Target file :"), tr("Enc&oding :"), DstFileType_, DstFileName_, DstFileButton_, DstFileView_);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(1, 440);  // a full path of a usual depth stays readable

  CnvRetHtml_ = new QCheckBox(tr("Retain &HTML"));
  CnvRetHtml_->setObjectName("CnvRetHtml");
  CnvRetHtml_->setChecked(settings_.CnvRetHtml);
  CnvAutoDetect_ = new QCheckBox(tr("&Auto Detect Encoding"));
  CnvAutoDetect_->setObjectName("CnvAutoDetect");
  CnvAutoDetect_->setChecked(settings_.CnvAutoDetect);
  auto* options = new QHBoxLayout;
  options->addWidget(CnvRetHtml_);
  options->addWidget(CnvAutoDetect_);
  options->addStretch(1);

  progress_ = new QProgressBar;
  progress_->setObjectName("pbProgress");
  progress_->setRange(0, 100);
  progress_->setVisible(false);

  auto* buttons = new QHBoxLayout;
  auto* help = Button("CnvAbout", tr("&Help"));
  CnvConvert_ = Button("CnvConvert", tr("&Convert"));
  CnvConvert_->setDefault(true);
  CnvCancel_ = Button("CnvCancel", tr("&Quit"));
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(CnvConvert_);
  buttons->addWidget(CnvCancel_);

  status_ = new QStatusBar;
  status_->setObjectName("StatusBar");
  status_->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(options);
  layout->addWidget(progress_);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  connect(SrcFileButton_, &QPushButton::clicked, this, &TConvForm::SrcFileButtonClick);
  connect(DstFileButton_, &QPushButton::clicked, this, &TConvForm::DstFileButtonClick);
  connect(SrcFileName_, &QLineEdit::textChanged, this, &TConvForm::RefreshViewButtons);
  connect(DstFileName_, &QLineEdit::textChanged, this, &TConvForm::RefreshViewButtons);
  // Each lambda captures its line edit, so the file opened is whatever the field holds at click
  // time, not when the dialog was built.
  for (auto [button, field] : {std::pair{SrcFileView_, SrcFileName_}, std::pair{DstFileView_, DstFileName_}}) {
    connect(button, &QPushButton::clicked, this,
            [field] { (void)ui::CurrentDesktop().open(field->text().toStdString()); });
  }
  connect(help, &QPushButton::clicked, this,
          [this] { (void)ui::CurrentDesktop().open((home_ / kHelpFile).string()); });
  connect(CnvConvert_, &QPushButton::clicked, this, &TConvForm::CnvConvertClick);
  connect(CnvCancel_, &QPushButton::clicked, this, &TConvForm::CnvCancelClick);
  // The `textChanged` signals fire only on later edits, so the view buttons need their first state
  // set here.
  RefreshViewButtons();
  if (!list_.message().empty()) {
    ui::ShowMessage({std::string(kTooManyEncodingsTitle), list_.message(), ui::MessageIcon::kWarning}, this);
  }
}

TConvForm::~TConvForm() { StopWorker(); }

// When the report does not apply, only its message (if any) is shown. Otherwise its optional
// position selects an entry in the source or target list, whichever the report names, and the
// status text is shown.
void TConvForm::ShowDetectedEncoding(ConverterId id, std::string_view side) {
  const DetectedEncodingReport report = tavel::ShowDetectedEncoding(list_, id, side);
  if (!report.message.empty()) {
    ui::ShowMessage({std::string(kConversionTitle), report.message, ui::MessageIcon::kInformation}, this);
  }
  if (!report.applies) return;
  if (report.position) (report.sourceSide ? SrcFileType_ : DstFileType_)->setCurrentIndex(*report.position);
  status_->showMessage(Q(report.status));
}

void TConvForm::SetSourceFile(const QString& path) {
  SrcFileName_->setText(path);
  // Detection runs only with the checkbox on and a non-empty path. On failure the name stays in
  // the field, the lists keep their selection and only the error is shown.
  if (CnvAutoDetect_->isChecked() && !path.isEmpty()) {
    auto detected = DetectFileEncoding(path.toStdString());
    if (!detected) {
      ui::ShowError(std::string(kConversionTitle), detected.error().message, this);
      return;
    }
    ShowDetectedEncoding(*detected, "src");
  }
}

void TConvForm::SetTargetFile(const QString& path) { DstFileName_->setText(path); }

void TConvForm::PresetForSelection(const QString& source, const QString& target) {
  SetSourceFile(source);
  SetTargetFile(target);
  // Selection mode: the paths can no longer be changed, and `Done` keeps the pick buttons disabled
  // because `closeAfterConvert_` is set.
  for (QLineEdit* field : {SrcFileName_, DstFileName_}) field->setReadOnly(true);
  for (QPushButton* pick : {SrcFileButton_, DstFileButton_}) pick->setEnabled(false);
  closeAfterConvert_ = true;
}

void TConvForm::SrcFileButtonClick() {
  const QString file = QFileDialog::getOpenFileName(this, tr("Source file"), SrcFileName_->text(), kFilters);
  if (!file.isEmpty()) SetSourceFile(file);
}

void TConvForm::DstFileButtonClick() {
  const QString file = QFileDialog::getSaveFileName(this, tr("Target file"), DstFileName_->text(), kFilters);
  if (!file.isEmpty()) SetTargetFile(file);
}

void TConvForm::RefreshViewButtons() {
  SrcFileView_->setEnabled(QFileInfo(SrcFileName_->text()).isFile());
  DstFileView_->setEnabled(QFileInfo(DstFileName_->text()).isFile());
}

void TConvForm::CnvConvertClick() {
  // A second click while a conversion runs is ignored rather than starting another worker.
  if (running()) return;
  settings_.CnvRetHtml = CnvRetHtml_->isChecked();
  settings_.CnvAutoDetect = CnvAutoDetect_->isChecked();
  // The options are saved before the request is checked; a failed save is reported but does not
  // stop the conversion.
  if (auto saved = settings_.Save(); !saved) ui::ShowError(std::string(kConversionTitle), saved.error().message, this);

  // `currentIndex()` is -1 when a list has no entries, which reaches `CheckConvertRequest` as
  // `std::nullopt` instead of an empty name.
  const auto item = [](const QComboBox* list) -> std::optional<std::string> {
    if (list->currentIndex() < 0) return std::nullopt;
    return list->currentText().toStdString();
  };
  if (auto refused = CheckConvertRequest(item(SrcFileType_), item(DstFileType_), SrcFileName_->text().toStdString(),
                                         DstFileName_->text().toStdString())) {
    ui::ShowMessage({std::string(kConversionTitle), std::string(*refused), ui::MessageIcon::kInformation}, this);
    // Listeners hear `finished(false)` even though no worker was started.
    emit finished(false);
    return;
  }
  const auto& entries = list_.entries();
  const std::filesystem::path sourceMatrix = entries[static_cast<size_t>(SrcFileType_->currentIndex())].path;
  const std::filesystem::path targetMatrix = entries[static_cast<size_t>(DstFileType_->currentIndex())].path;
  const std::filesystem::path source = SrcFileName_->text().toStdString();
  const std::filesystem::path target = DstFileName_->text().toStdString();
  ConversionOptions options;
  options.keepTags = CnvRetHtml_->isChecked();
  options.cancelled = [this] { return cancel_.load(); };
  // Runs on the worker thread, so the bar is only updated through a queued call. `last` starts at
  // -1, so the first value always goes out, and later calls are posted only when the percentage
  // changes. For example, 512 of 2048 bytes gives 25; a total of 0 gives 100.
  options.progress = [this, last = -1](uint64_t done, uint64_t total) mutable {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == last) return;
    last = percent;
    QMetaObject::invokeMethod(progress_, "setValue", Qt::QueuedConnection, Q_ARG(int, percent));
  };

  // Cleared before the worker starts so that a cancel left over from before cannot stop the new
  // run at once.
  cancel_ = false;
  status_->clearMessage();
  progress_->setValue(0);
  progress_->setVisible(true);
  // The Cancel/Quit button stays enabled and is relabelled so that it can set `cancel_` during the
  // run.
  for (QWidget* w : std::initializer_list<QWidget*>{CnvConvert_, SrcFileButton_, DstFileButton_, SrcFileName_,
                                                    DstFileName_, SrcFileType_, DstFileType_}) {
    w->setEnabled(false);
  }
  CnvCancel_->setText(tr("&Cancel"));
  // Paths and options are captured by value, but `this` is shared. The form's lifetime covers the
  // thread because the destructor and `closeEvent` join it. The result goes back to this object's
  // thread via a queued call to `Done`.
  worker_ = std::thread([this, sourceMatrix, targetMatrix, source, target, options] {
    TextFileConverter converter(home_);
    converter.sourceMatrix = sourceMatrix.string();
    converter.targetMatrix = targetMatrix.string();
    ConversionResult result = converter.ConvertFile(source, target, options);
    QMetaObject::invokeMethod(this, [this, result = std::move(result)]() mutable { Done(std::move(result)); },
                              Qt::QueuedConnection);
  });
}

void TConvForm::Done(ConversionResult result) {
  // The worker has posted its result and is ending. The join makes `running()` false, and it must
  // happen before `worker_` is assigned again, since assigning to a joinable `std::thread` calls
  // `std::terminate`.
  if (worker_.joinable()) worker_.join();
  progress_->setVisible(false);
  for (QWidget* w : std::initializer_list<QWidget*>{CnvConvert_, SrcFileName_, DstFileName_, SrcFileType_,
                                                    DstFileType_}) {
    w->setEnabled(true);
  }
  for (QPushButton* pick : {SrcFileButton_, DstFileButton_}) pick->setEnabled(!closeAfterConvert_);
  CnvCancel_->setText(tr("&Quit"));
  targetIsUnicode_ = result.targetIsUnicode;
  // `exchange` reads and clears the flag at once. A cancelled run shows only the cancellation
  // status and drops the converter's messages.
  const bool cancelled = cancel_.exchange(false);
  status_->showMessage(cancelled ? Q(kConversionCancelledMessage) : Q(result.status));
  if (!cancelled) {
    for (const std::string& message : result.messages) {
      ui::ShowMessage({std::string(kConversionTitle), message, ui::MessageIcon::kInformation}, this);
    }
  }
  RefreshViewButtons();
  emit finished(result.lastResult);
  // Closes itself only after a successful conversion in selection mode; a failure leaves the
  // dialog open with its status.
  if (result.lastResult && closeAfterConvert_) close();
}

// While running, this only asks the worker to stop; the dialog stays open until `Done` reports.
void TConvForm::CnvCancelClick() {
  if (running()) {
    cancel_ = true;
    return;
  }
  close();
}

// Sets the flag the converter polls, then blocks until the worker thread returns.
void TConvForm::StopWorker() {
  if (!worker_.joinable()) return;
  cancel_ = true;
  worker_.join();
}

void TConvForm::reject() {
  if (running()) {
    cancel_ = true;  // Escape while converting cancels; the dialog stays for the result
    return;
  }
  QDialog::reject();
}

void TConvForm::closeEvent(QCloseEvent* event) {
  // Joins the worker before closing, so a close during a conversion waits for the converter to
  // notice the cancel.
  StopWorker();
  QDialog::closeEvent(event);
}

}  // namespace tavel::panel
