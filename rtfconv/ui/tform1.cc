/*
 * Main window of the RTF converter: the user picks a document and a target encoding, adjusts each
 * font's encoding, convert flag and substitute in a five-column table, and starts the conversion.
 * Document state lives in session_, built over converterSettings_ and installed_. The widgets
 * mirror session_.grid() through FillFontTable and send edits back through the grid's setters.
 * Convert runs session_.Convert on a QThread and posts progress and the final report back to the
 * GUI thread with queued calls, while handlers that change the session return early during
 * converting().
 */
#include "rtfconv/ui/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "rtfconv/ui/tsettings_form.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::rtf {
namespace {

// Column order of FontTable; FillFontTable writes cells in this order, and the handlers compare
// item columns against these values.
enum Column { kFid, kDocFont, kEnc, kSubstFont, kCnv };

// Document and font names are 8-bit strings; these helpers convert to and from QString. Text that
// cannot be represented in 8 bits becomes an empty string.
QString FromBytes(const std::string& s) { return ui::EightBitToQString(s); }
std::string ToBytes(const QString& s) { return ui::QStringToEightBit(s).value_or(std::string()); }

// Creates a button with an object name, so tests can find it by that name; a hint, when given,
// serves as both the tooltip and the status-bar tip.
QPushButton* MakeButton(const char* name, const char* text, const char* hint = nullptr) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(QString::fromLatin1(name));
  if (hint != nullptr) {
    button->setToolTip(QString::fromUtf8(hint));
    button->setStatusTip(QString::fromUtf8(hint));
  }
  return button;
}

}  // namespace

TForm1::TForm1(ui::WindowProgram& program, QWidget* parent)
    : QWidget(parent), program_(&program), session_(converterSettings_, installed_) {
  setObjectName("TForm1");
  // Places the shipped settings file in the user's home when needed. If that fails, the path in
  // the user's home is still kept, so a later save can create the file there.
  auto placed = EnsureSettingsFile(program.userHome(), program.tavelHome());
  settingsFile_ = placed ? *placed : program.userHome() / kSettingsFileName;
  converterSettings_ = LoadConverterSettings(settingsFile_).settings;

  edFileName_ = new QLineEdit;
  edFileName_->setObjectName("edFileName");
  edFileName_->setPlaceholderText("Choose an RTF or Quorel Editor document");
  btnBrowse_ = MakeButton("btnBrowse", "...", "Choose the document to convert");
  // Narrows the browse button to the width of four dots plus padding.
  btnBrowse_->setMaximumWidth(btnBrowse_->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
  cbTgtEncoding_ = new QComboBox;
  cbTgtEncoding_->setObjectName("cbTgtEncoding");
  // The combo index is the target index passed to session_.SetTarget, so the items follow the
  // order of ConversionTargets.
  for (const ConversionTarget& target : ConversionTargets()) {
    cbTgtEncoding_->addItem(QString::fromLatin1(target.caption.data(), static_cast<qsizetype>(target.caption.size())));
  }
  auto* fileLabel = new QLabel("&Document:");
  fileLabel->setBuddy(edFileName_);
  auto* targetLabel = new QLabel("&Target encoding:");
  targetLabel->setBuddy(cbTgtEncoding_);

  // Only Subst Font is editable in place; Enc and Cnv are changed through popup menus opened when
  // a cell is clicked or activated.
  FontTable_ = new QTableWidget(0, 5);
  FontTable_->setObjectName("FontTable");
  QStringList headings;
  for (std::string_view h : kFontGridHeadings) headings << QString::fromLatin1(h.data(), static_cast<qsizetype>(h.size()));
  FontTable_->setHorizontalHeaderLabels(headings);
  FontTable_->verticalHeader()->hide();
  FontTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  FontTable_->setSelectionBehavior(QAbstractItemView::SelectItems);
  FontTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  FontTable_->setTabKeyNavigation(false);
  FontTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FontTable_->horizontalHeader()->setSectionResizeMode(kDocFont, QHeaderView::Stretch);
  FontTable_->horizontalHeader()->setSectionResizeMode(kSubstFont, QHeaderView::Stretch);
  FontTable_->setToolTip("Click or press Enter on \"Enc\" or \"Cnv?\" to change them; "
                         "double-click or F2 on \"Subst Font\" to type another font");
  auto* tableLabel = new QLabel("&Fonts of the document:");
  tableLabel->setBuddy(FontTable_);

  btnConvert_ = MakeButton("btnConvert", "&Convert", "Convert the document");
  btnView_ = MakeButton("btnView", "&View", "Open the converted document");
  btnSave_ = MakeButton("btnSave", "&Save", "Save Font List");
  btnRefresh_ = MakeButton("btnRefresh", "&Refresh", "Guess the fonts' encodings again");
  btnOptions_ = MakeButton("btnOptions", "Se&ttings", "Default fonts and substitution tables");
  auto* btnHelp = MakeButton("btnHelp", "&Help");
  auto* btnAbout = MakeButton("btnAbout", "&About");
  auto* btnQuit = MakeButton("btnQuit", "&Quit");
  btnView_->hide();
  btnConvert_->setDefault(true);

  ProgressBar1_ = new QProgressBar;
  ProgressBar1_->setObjectName("ProgressBar1");
  ProgressBar1_->setRange(0, 1000);
  ProgressBar1_->hide();
  StatusBar1_ = new QStatusBar;
  StatusBar1_->setObjectName("StatusBar1");
  StatusBar1_->addPermanentWidget(ProgressBar1_);

  auto* top = new QGridLayout;
  top->addWidget(fileLabel, 0, 0);
  top->addWidget(edFileName_, 0, 1);
  top->addWidget(btnBrowse_, 0, 2);
  top->addWidget(targetLabel, 1, 0);
  top->addWidget(cbTgtEncoding_, 1, 1, Qt::AlignLeft);
  top->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnConvert_, btnView_, btnSave_, btnRefresh_, btnOptions_}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {btnHelp, btnAbout, btnQuit}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tableLabel);
  layout->addWidget(FontTable_, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1_);

  // The settings form works on converterSettings_ and the same file; it stays hidden until
  // Settings is pressed.
  settingsForm_ = new TSettingsForm(converterSettings_, settingsFile_, this);
  settingsForm_->hide();

  TAVELINI& settings = program.settings();
  // A remembered index outside the combo's range falls back to the first target.
  const int remembered = settings.RtcLastTgtEnc;
  cbTgtEncoding_->setCurrentIndex(remembered >= 0 && remembered < cbTgtEncoding_->count() ? remembered : 0);
  session_.SetTarget(cbTgtEncoding_->currentIndex());

  connect(btnBrowse_, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
  // editingFinished also fires when the field loses focus; the document is reloaded only when the
  // typed path differs from the loaded one, so just leaving the field does not reload it.
  connect(edFileName_, &QLineEdit::editingFinished, this, [this] {
    if (edFileName_->text().toStdString() != session_.document().string()) edFileNameEnter();
  });
  connect(cbTgtEncoding_, &QComboBox::currentIndexChanged, this, [this] { cbTgtEncodingChange(); });
  connect(FontTable_, &QTableWidget::cellClicked, this, [this](int r, int c) { FontTableCellChosen(r, c); });
  connect(FontTable_, &QTableWidget::cellActivated, this, [this](int r, int c) { FontTableCellChosen(r, c); });
  // Typed substitutes reach the grid only from user edits. Changes made while FillFontTable is
  // filling, during a conversion, or in other columns are ignored.
  connect(FontTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || converting() || item->column() != kSubstFont) return;
    session_.grid().SetSubstitute(static_cast<size_t>(item->row()), ToBytes(item->text()));
  });
  connect(btnConvert_, &QPushButton::clicked, this, [this] { btnConvertClick(); });
  connect(btnView_, &QPushButton::clicked, this, [this] { btnViewClick(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnRefresh_, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(btnOptions_, &QPushButton::clicked, this, [this] {
    // FormCreate is called before each showing, as btnSaveClick also does before saving.
    settingsForm_->FormCreate();
    settingsForm_->show();
    settingsForm_->raise();
  });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(); });
  connect(btnQuit, &QPushButton::clicked, this, &QWidget::close);

  setWindowTitle(QString::fromStdString(session_.Caption()));
  resize(720, 460);
}

TForm1::~TForm1() {
  // The field loses focus while the window is taken down; its members are gone by then.
  disconnect(edFileName_, nullptr, this, nullptr);
  // Waits for a running conversion, because its thread uses this window's members.
  if (worker_ != nullptr) worker_->wait();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The document being written must be finished before the window goes.
  if (worker_ != nullptr) worker_->wait();
  event->accept();
}

void TForm1::btnBrowseClick() {
  const TAVELINI& settings = program_->settings();
  const QString start = QString::fromStdString(settings.RtcLastDocDir);
  const QString chosen = QFileDialog::getOpenFileName(
      this, "Open File for Conversion", start,
      "Rich Text Files (*.rtf *.qrt);;Quorel Editor Files (*.qrt)");
  // A cancelled dialog leaves the current document unchanged.
  if (chosen.isEmpty()) return;
  edFileName_->setText(chosen);
  edFileNameEnter();
}

void TForm1::edFileNameEnter() {
  // The grid belongs to the worker until the conversion ends.
  if (converting()) return;
  // An earlier output no longer matches the chosen document, so View is hidden.
  btnView_->hide();
  const std::string name = edFileName_->text().trimmed().toStdString();
  // The title and table are refreshed even when loading fails, showing whatever state the session
  // kept; only a successful load shows the target status.
  auto loaded = session_.ChooseDocument(name);
  setWindowTitle(QString::fromStdString(session_.Caption()));
  FillFontTable();
  if (!loaded) {
    StatusBar1_->showMessage(QString::fromStdString(loaded.error().message));
    ui::ShowError(std::string(kConverterTitle), loaded.error().message, this);
    return;
  }
  StatusBar1_->showMessage(QString::fromStdString(session_.TargetStatus()));
}

void TForm1::cbTgtEncodingChange() {
  if (converting()) return;
  // Stores the new target index at once, then reclassifies the fonts, since the substitutes depend
  // on the target.
  session_.SetTarget(cbTgtEncoding_->currentIndex());
  program_->settings().RtcLastTgtEnc = cbTgtEncoding_->currentIndex();
  btnView_->hide();
  // The output name is shown only once a document has been chosen.
  if (!session_.document().empty()) StatusBar1_->showMessage(QString::fromStdString(session_.TargetStatus()));
  session_.Reclassify();
  FillFontTable();
}

void TForm1::btnRefreshClick() {
  if (converting()) return;
  session_.Reclassify();
  FillFontTable();
}

void TForm1::FillFontTable() {
  // filling_ makes the itemChanged handler ignore the cells that setItem replaces here; the table
  // takes ownership of each new item.
  filling_ = true;
  const auto& rows = session_.grid().rows();
  FontTable_->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    const FontRow& row = rows[r];
    // fid is numeric; the other cells are 8-bit strings from the grid row.
    const QString cells[] = {QString::number(row.fid), FromBytes(row.doc_font), FromBytes(row.enc),
                             FromBytes(row.subst_font), FromBytes(row.cnv)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c != kSubstFont) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c == kFid || c == kEnc || c == kCnv) item->setTextAlignment(Qt::AlignCenter);
      FontTable_->setItem(static_cast<int>(r), c, item);
    }
  }
  FontTable_->resizeColumnToContents(kFid);
  FontTable_->resizeColumnToContents(kEnc);
  FontTable_->resizeColumnToContents(kCnv);
  filling_ = false;
}

void TForm1::FontTableCellChosen(int row, int column) {
  // row < 0 ignores clicks with no valid cell. Enc opens a menu of encoding captions and Cnv a
  // Yes/No menu, each placed under the cell; other columns do nothing.
  if (converting() || row < 0) return;
  const QRect cell = FontTable_->visualRect(FontTable_->model()->index(row, column));
  const QPoint at = FontTable_->viewport()->mapToGlobal(cell.bottomLeft());
  if (column == kEnc) {
    QMenu menu(this);
    for (const EncodingMenuItem& item : EncodingMenu()) {
      QAction* action = menu.addAction(QString::fromLatin1(item.caption.data(), static_cast<qsizetype>(item.caption.size())));
      action->setEnabled(item.enabled);
      // The caption is captured by value, so each action keeps its own; the grid maps the caption
      // to a tag, as "TSCII 1.7" to TS17.
      connect(action, &QAction::triggered, this, [this, row, caption = item.caption] {
        SetEncodingInFTable(row, caption);
      });
    }
    // exec blocks until a choice or dismissal, so the chosen setter has already run when it
    // returns.
    menu.exec(at);
  } else if (column == kCnv) {
    QMenu menu(this);
    connect(menu.addAction("&Yes"), &QAction::triggered, this, [this, row] { SetConvertInFTable(row, true); });
    connect(menu.addAction("&No"), &QAction::triggered, this, [this, row] { SetConvertInFTable(row, false); });
    menu.exec(at);
  }
}

void TForm1::SetEncodingInFTable(int row, std::string_view menu_caption) {
  // The table is redrawn only when the grid reports that the change was made.
  if (!converting() && session_.grid().SetEncoding(static_cast<size_t>(row), menu_caption)) FillFontTable();
}

void TForm1::SetConvertInFTable(int row, bool convert) {
  if (!converting() && session_.grid().SetConvert(static_cast<size_t>(row), convert)) FillFontTable();
}

// Disables every control that can change the session while the worker runs; Help, About and Quit
// stay usable, and closing waits for the worker.
void TForm1::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{edFileName_, btnBrowse_, cbTgtEncoding_, FontTable_,
                                                    btnConvert_, btnSave_, btnRefresh_, btnOptions_}) {
    w->setEnabled(!busy);
  }
  ProgressBar1_->setValue(0);
  ProgressBar1_->setVisible(busy);
  if (busy) {
    // Each busy call pushes one override cursor and each non-busy call pops one, so the calls must
    // come in pairs.
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::btnConvertClick() {
  if (converting()) return;
  btnView_->hide();
  const std::string title(kConverterTitle);
  if (edFileName_->text().trimmed().isEmpty()) {
    ui::ShowMessage({title, "Please select a file to convert"}, this);
    return;
  }
  // A path typed but not yet entered is loaded first, so the conversion uses what the field shows.
  if (edFileName_->text().trimmed().toStdString() != session_.document().string()) edFileNameEnter();
  std::error_code ec;
  // Asks before replacing an existing output, and any answer other than Yes cancels; an error from
  // exists counts as no file.
  if (std::filesystem::exists(session_.targetPath(), ec)) {
    const ui::MessageRequest ask{title, "Overwrite " + session_.targetPath().string() + " ?",
                                 ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo};
    if (ui::ShowMessage(ask, this) != ui::MessageAnswer::kYes) return;
  }
  SetBusy(true);
  StatusBar1_->showMessage("Converting " + edFileName_->text() + " ...");
  worker_ = QThread::create([this] {
    // The result is held in a shared pointer so that the queued completion call owns it after the
    // worker function returns.
    auto report = std::make_shared<Result<ConversionReport>>(session_.Convert([this](uint64_t done, uint64_t all) {
      // Scales progress to the bar's 0 to 1000 range: 3 of 4 done gives 750. An empty total shows
      // the bar full instead of dividing by zero.
      const int value = all == 0 ? 1000 : static_cast<int>(done * 1000 / all);
      // The bar is updated through a queued call on the GUI thread, since widgets must not be
      // touched from the worker.
      QMetaObject::invokeMethod(ProgressBar1_, [this, value] { ProgressBar1_->setValue(value); },
                                Qt::QueuedConnection);
    }));
    // Converted runs on the GUI thread after session_.Convert has returned.
    QMetaObject::invokeMethod(this, [this, report] { Converted(*report); }, Qt::QueuedConnection);
  });
  // The thread object deletes itself once it has finished.
  connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
  worker_->start();
}

void TForm1::Converted(const Result<ConversionReport>& report) {
  // Waits for the worker thread to end before clearing worker_, so the close handler and
  // destructor find no running worker.
  worker_->wait();
  worker_ = nullptr;
  SetBusy(false);
  const std::string title(kConverterTitle);
  // On failure View stays hidden, and the last choices are not stored.
  if (!report) {
    StatusBar1_->showMessage(QString::fromStdString(report.error().message));
    ui::ShowError(title, report.error().message, this);
    return;
  }
  StatusBar1_->showMessage(QString::fromStdString("Converted file saved as " + session_.targetPath().string()));
  std::string text = "Conversion Done!";
  // Each note from the report follows the done text on its own line.
  for (const std::string& note : report->messages) text += "\n" + note;
  ui::ShowMessage({title, text}, this);
  StoreLastChoices();
  btnView_->show();
}

void TForm1::StoreLastChoices() {
  TAVELINI& settings = program_->settings();
  settings.RtcLastDocDir = session_.document().parent_path().string();
  settings.RtcLastTgtEnc = cbTgtEncoding_->currentIndex();
  // A failed save of the program settings is reported only in the status bar.
  if (auto saved = settings.Save(); !saved) StatusBar1_->showMessage(QString::fromStdString(saved.error().message));
}

void TForm1::btnViewClick() {
  // Opens the output with the editor next to the application when it exists there, and otherwise
  // with the desktop's default handler.
  const std::filesystem::path editor =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "quoreleditor";
  std::error_code ec;
  const Status opened = std::filesystem::exists(editor, ec)
                            ? ui::CurrentDesktop().start(editor, {session_.targetPath().string()})
                            : ui::CurrentDesktop().open(session_.targetPath().string());
  if (!opened) ui::ShowError(std::string(kConverterTitle), opened.error().message, this);
}

void TForm1::btnSaveClick() {
  if (converting()) return;
  // Adds the document's fonts to the tables through the session, then saves the settings file
  // through the settings form after FormCreate has refreshed it, so the saved file includes them.
  const int added = session_.SaveFontList();
  settingsForm_->FormCreate();
  settingsForm_->btnSaveOptionsClick();
  StatusBar1_->showMessage(QString::number(added) + " fonts added to " + QString::fromStdString(settingsFile_.string()));
  StoreLastChoices();
}

void TForm1::btnHelpClick() {
  // The help page is looked for in the program's install folder.
  const Status opened = ui::CurrentDesktop().open((program_->tavelHome() / "qsg_rtfshift.htm").string());
  if (!opened) ui::ShowError(std::string(kConverterTitle), opened.error().message, this);
}

void TForm1::btnAboutClick() {
  // The version numbers come from the program and are shown as major.minor.patch followed by the
  // build number.
  const ui::VersionNumbers v = program_->version();
  const std::string title(kConverterTitle);
  const std::string text = title + "\n\nA tool for conveting Tamil text in RTF documents to TSCII, TAB or Unicode.\n"
                           "The conversion retains formatting information in the original document.\n\n"
                           "Version " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                           std::to_string(v.patch) + " (Build " + std::to_string(v.build) + ")";
  ui::ShowMessage({title, text}, this);
}

}  // namespace tavel::rtf
