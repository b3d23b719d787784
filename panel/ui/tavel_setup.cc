/*
 * Runs the setup panel window: a fixed left column of links and a setup part that shows one of
 * three pages (collapsed, setup fields or font grid), chosen by page_ and applied by
 * ShowPageControls. Every user edit writes the shared TAVELINI settings at once, and Ok pushes the
 * keyboard and encoding to the engine link when one is given. Minimise swaps the window for a tray
 * icon whose menu is rebuilt from the settings each time it opens. Command maps numeric command
 * ids to actions through ClassifyCommand. Selection commands save the clipboard, play Ctrl+C into
 * the focused window, take the copy from a clipboard change or after a timer, then convert or act
 * on it, paste the result back with Ctrl+V, or restore the saved clipboard when nothing is pasted.
 */
#include "panel/ui/tavel_setup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "engine/tavrtl/host_menu.h"
#include "panel/converter/detect.h"
#include "panel/converter/file_converter.h"
#include "panel/converter/selection.h"
#include "panel/core/default_roman.h"
#include "panel/ui/tconv_form.h"
#include "platform/paths/paths.h"
#include "platform/playback/playback.h"
#include "tavel/files.h"
#include "ui/about_box.h"
#include "ui/build_version.h"
#include "ui/companion.h"
#include "ui/core/engine_link.h"
#include "ui/core/tamil_text.h"
#include "ui/core/version_texts.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::panel {

namespace {

// Opened relative to the program home by OpenHelp.
constexpr char kHelpFile[] = "t2ksehelp.htm";
// "Take 'ta' as " and the Tavel glyph of ta.
constexpr char kTaGlyph[] = "\xB0";
constexpr char kAboutTamilLine[] = "தமிழில் எழுதுங்கள்";
// Shown at most once per window, guarded by toldNoTray_, when Minimise finds no tray.
constexpr char kNoTrayMessage[] =
    "This desktop shows no notification area, so Quorel Tavel is minimised to the task bar "
    "instead. Restore it from there to change the setup.";

// Converts with the view's explicit length, so the text does not need a terminating null.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Builds a message box request and returns the answer the user chose.
ui::MessageAnswer Ask(QWidget* parent, std::string_view title, std::string_view text, ui::MessageIcon icon,
                      ui::MessageButtons buttons) {
  return ui::ShowMessage({std::string(title), std::string(text), icon, buttons}, parent);
}

// Information box with only OK under the panel title; the answer is ignored.
void Tell(QWidget* parent, std::string_view text) {
  Ask(parent, kPanelTitle, text, ui::MessageIcon::kInformation, ui::MessageButtons::kOk);
}

// A label drawn as a link that runs one of the window's actions; Tab reaches it and Enter
// or Space activates it.
QLabel* ActionLink(const char* name, const QString& text, std::function<void()> action, QWidget* owner) {
  // The caption is HTML-escaped so characters such as & or < show literally; the "#" target is
  // never followed, since linkActivated just runs the action.
  auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setFocusPolicy(Qt::StrongFocus);
  // With owner as context the connection ends when the owner is destroyed; the action is moved
  // into the lambda.
  QObject::connect(label, &QLabel::linkActivated, owner, [action = std::move(action)] { action(); });
  return label;
}

// Deep-copies the bytes of every format, because the clipboard owns its own data and replaces it
// on the next clear or copy; null input gives an empty copy.
std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
  auto copy = std::make_unique<QMimeData>();
  if (data == nullptr) return copy;
  for (const QString& format : data->formats()) copy->setData(format, data->data(format));
  return copy;
}

// Clipboard text as the converters read it: the bytes of 8-bit Tamil (shown as Windows-1252
// characters), UTF-8 for anything else.
struct SelectedText {
  std::string bytes;
  bool utf8 = false;
};
// Text that converts to 8-bit bytes is passed on as those bytes; anything else falls back to
// UTF-8, and the flag records which.
SelectedText FromClipboardText(const QString& text) {
  if (auto bytes = ui::QStringToEightBit(text)) return {std::move(*bytes), false};
  const QByteArray utf8 = text.toUtf8();
  return {std::string(utf8.constData(), static_cast<size_t>(utf8.size())), true};
}

void PasteIntoFocusedWindow() {
  using platform::KeyEvent;
  // The playback result is ignored: if the keys fail, the text already placed on the clipboard
  // stays there for the user.
  const KeyEvent keys[] = {KeyEvent::Modifier(platform::kVirtualKeyControl), KeyEvent::Key('V'),
                           KeyEvent::Modifier(platform::kVirtualKeyControl), KeyEvent::QueueSync()};
  (void)platform::PlayKeyEvents(keys, "");
}

}  // namespace

// One pixmap is painted for each listed size so QIcon can pick the closest. At 32 pixels the
// corner radius is 32 / 5 = 6.4 and the glyph is 32 * 3 / 4 = 24 pixels high; the 0.5 offset puts
// the antialiased edge on pixel centres.
QIcon TTavelSetup::ProgramIcon() {
  // Drawn rather than shipped: the letter ta on a rounded tile, sharp at every size.
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    QPixmap tile(size, size);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    painter.fillPath(shape, QColor(0xB0, 0x30, 0x20));
    QFont font = QApplication::font();
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8("த"));
    icon.addPixmap(tile);
  }
  return icon;
}

// Widgets are built before ShowPageControls, which shows, hides and focuses them. The selection
// timer is single-shot because each selection command arms it once. Any clipboard change goes to
// TakeCopiedSelection, which acts only while a selection is pending.
TTavelSetup::TTavelSetup(TAVELINI& settings, Homes homes, const ui::EngineLink* engine, QWidget* parent)
    : QWidget(parent), settings_(settings), homes_(std::move(homes)), engine_(engine) {
  setObjectName("TTavelSetup");
  setWindowTitle(Q(kPanelTitle));
  setWindowIcon(ProgramIcon());
  BuildWindow();
  ShowPageControls();
  selectionTimer_ = new QTimer(this);
  selectionTimer_->setSingleShot(true);
  // No copy came in time: the PRIMARY selection is the application's selection, if any.
  connect(selectionTimer_, &QTimer::timeout, this,
          [this] { FinishSelection(QApplication::clipboard()->text(QClipboard::Selection)); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TTavelSetup::TakeCopiedSelection);
}

// Removes the tray icon so no icon outlives the window.
TTavelSetup::~TTavelSetup() { DeleteTray(); }

void TTavelSetup::BuildWindow() {
  auto* columns = new QHBoxLayout(this);
  columns->setSizeConstraint(QLayout::SetFixedSize);  // a fixed frame that follows the page
  columns->addWidget(BuildLeftColumn(), 0, Qt::AlignTop);
  setupPart_ = BuildSetupPart();
  columns->addWidget(setupPart_);
}

// The logo is hidden when the window icon is null; the links run the same methods as the buttons
// and tray menu entries.
QWidget* TTavelSetup::BuildLeftColumn() {
  auto* column = new QWidget;
  column->setObjectName("pnlLeft");
  auto* layout = new QVBoxLayout(column);
  auto* logo = new QLabel;
  logo->setObjectName("imgLogo");
  logo->setPixmap(windowIcon().pixmap(48, 48));
  logo->setAlignment(Qt::AlignHCenter);
  logo->setVisible(!windowIcon().isNull());
  layout->addWidget(logo);
  auto* title = new QLabel(Q(kPanelTitle));
  title->setObjectName("lblTitle");
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);
  auto* version = new QLabel(QString::fromStdString(ui::VerText(ui::BuildVersion())));
  version->setObjectName("lblVersion");
  version->setAlignment(Qt::AlignHCenter);
  layout->addWidget(version);
  layout->addSpacing(12);
  layout->addWidget(ActionLink("lblHelp", tr("Help"), [this] { OpenHelp(); }, this));
  layout->addWidget(ActionLink("lblSetup", tr("Setup Tavel"), [this] { OpenSetup(); }, this));
  layout->addWidget(ActionLink("lblAbout", tr("About Tavel"), [this] { ShowAbout(); }, this));
  // The mailer link goes through the same Command path as the tray menu entry with that id.
  layout->addWidget(ActionLink("lblMailer", tr("Quorel Mailer"), [this] { Command(10001, 0); }, this));
  layout->addStretch(1);
  auto* minimise = new QPushButton(tr("&Minimise"));
  minimise->setObjectName("btnMinimise");
  connect(minimise, &QPushButton::clicked, this, &TTavelSetup::Minimise);
  layout->addWidget(minimise);
  return column;
}

// Builds the fields, the font grid and the buttons of both pages in one widget; ShowPageControls
// decides which parts are visible.
QWidget* TTavelSetup::BuildSetupPart() {
  auto* part = new QWidget;
  part->setObjectName("pnlSetup");
  auto* layout = new QVBoxLayout(part);

  setupControls_ = new QWidget;
  auto* form = new QFormLayout(setupControls_);
  edNameEnglish_ = new QLineEdit;
  edNameEnglish_->setObjectName("edNameEnglish");
  edNameEnglish_->setMaxLength(kMaxFieldChars);
  edNameTamil_ = new QLineEdit;
  edNameTamil_->setObjectName("edNameTamil");
  edNameTamil_->setMaxLength(kMaxFieldChars);
  edEmail_ = new QLineEdit;
  edEmail_->setObjectName("edEmail");
  edEmail_->setMaxLength(kMaxFieldChars);
  lbKeyboard_ = new QComboBox;
  lbKeyboard_->setObjectName("lbKeyboard");
  for (std::string_view item : kKeyboardItems) lbKeyboard_->addItem(Q(item));
  lbCharSet_ = new QComboBox;
  lbCharSet_->setObjectName("lbCharSet");
  for (std::string_view item : kEncodingItems) lbCharSet_->addItem(Q(item));
  // Each label is the buddy of its field, so its mnemonic moves focus to that field.
  const auto addRow = [form](const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  addRow(tr("Name (&English) :"), edNameEnglish_);
  addRow(tr("Name (&Tamil) :"), edNameTamil_);
  addRow(tr("Email &Address :"), edEmail_);
  addRow(tr("&Keyboard :"), lbKeyboard_);
  addRow(tr("E&ncoding :"), lbCharSet_);
  cbStartMinimised_ = new QCheckBox(tr("&Start Tavel Minimised"));
  cbStartMinimised_->setObjectName("cbStartMinimised");
  cbHideSplash_ = new QCheckBox(tr("&Hide Splash Screen at Startup"));
  cbHideSplash_->setObjectName("cbHideSplash");
  cbNewTa_ = new QCheckBox(QStringLiteral("Take 't&a' as ") + QString::fromStdString(ui::Caption(kTaGlyph)));
  cbNewTa_->setObjectName("cbNewTa");
  cbNewTa_->setToolTip(tr("Only affects Tavel keyboard"));
  cbNewTa_->setStatusTip(cbNewTa_->toolTip());
  // Fonts are always installed as a whole on this system; the box is kept for its value.
  cbLoadSelected_ = new QCheckBox(tr("Load selected fonts only"));
  cbLoadSelected_->setObjectName("cbLoadSelected");
  cbLoadSelected_->setVisible(false);
  for (QCheckBox* box : {cbStartMinimised_, cbHideSplash_, cbNewTa_}) form->addRow(box);
  layout->addWidget(setupControls_);

  lblFontHint_ = new QLabel(Q(kFontGridHint));
  lblFontHint_->setObjectName("lblFontHint");
  layout->addWidget(lblFontHint_);
  // One row per entry of kFontFamilies; column 1 holds "Yes" or is empty, and that text is the
  // load flag Ok reads back.
  sgFonts_ = new QTableWidget(static_cast<int>(kFontFamilies.size()), 2);
  sgFonts_->setObjectName("sgFonts");
  sgFonts_->setHorizontalHeaderLabels({tr("Fonts Type"), tr(" Load? ")});
  sgFonts_->verticalHeader()->hide();
  sgFonts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgFonts_->setSelectionMode(QAbstractItemView::SingleSelection);
  sgFonts_->setSelectionBehavior(QAbstractItemView::SelectItems);
  for (int row = 0; row < sgFonts_->rowCount(); ++row) {
    sgFonts_->setItem(row, 0, new QTableWidgetItem(Q(kFontFamilies[static_cast<size_t>(row)])));
    auto* load = new QTableWidgetItem;
    load->setTextAlignment(Qt::AlignCenter);
    sgFonts_->setItem(row, 1, load);
  }
  sgFonts_->resizeColumnsToContents();
  sgFonts_->setColumnWidth(1, sgFonts_->columnWidth(1) + 40);  // room for "Yes" under the header
  // The grid sizes itself to its contents with no scroll bars, so all rows stay visible and the
  // fixed-size layout grows to hold them.
  sgFonts_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  sgFonts_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgFonts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The filter lets Space toggle the load cell, matching a click on column 1.
  sgFonts_->installEventFilter(this);
  connect(sgFonts_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == 1) ToggleFontRow(row);
  });
  layout->addWidget(sgFonts_);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  btnSetupHelp_ = new QPushButton(tr("Setup &Help"));
  btnSetupHelp_->setObjectName("btnSetupHelp");
  btnSelectFonts_ = new QPushButton(tr("Select &Fonts"));
  btnSelectFonts_->setObjectName("btnSelectFonts");
  btnOk_ = new QPushButton(tr("&Ok"));
  btnOk_->setObjectName("btnOk");
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(tr("&Cancel"));
  btnCancel_->setObjectName("btnCancel");
  buttons->addWidget(btnSetupHelp_);
  buttons->addWidget(btnSelectFonts_);
  buttons->addStretch(1);
  buttons->addWidget(btnOk_);
  buttons->addWidget(btnCancel_);
  layout->addLayout(buttons);
  connect(btnSetupHelp_, &QPushButton::clicked, this, &TTavelSetup::OpenHelp);
  connect(btnSelectFonts_, &QPushButton::clicked, this, &TTavelSetup::OpenFontPage);
  connect(btnOk_, &QPushButton::clicked, this, &TTavelSetup::Ok);
  connect(btnCancel_, &QPushButton::clicked, this, &TTavelSetup::Cancel);

  // textEdited, activated and clicked fire only on user action, not when FillSetup sets values in
  // code, so only real edits reach Edited.
  for (QLineEdit* field : {edNameEnglish_, edNameTamil_, edEmail_}) {
    connect(field, &QLineEdit::textEdited, this, &TTavelSetup::Edited);
  }
  for (QComboBox* list : {lbKeyboard_, lbCharSet_}) {
    connect(list, &QComboBox::activated, this, &TTavelSetup::Edited);
  }
  for (QCheckBox* box : {cbStartMinimised_, cbHideSplash_, cbNewTa_}) {
    connect(box, &QCheckBox::clicked, this, &TTavelSetup::Edited);
  }
  return part;
}

// Collapsed hides the whole setup part; setup shows the fields and the Select Fonts button; fonts
// shows the hint and grid. The window is resized to fit and centred again, since the layout has a
// fixed size.
void TTavelSetup::ShowPageControls() {
  setupPart_->setVisible(page_ != Page::kCollapsed);
  setupControls_->setVisible(page_ == Page::kSetup);
  btnSelectFonts_->setVisible(page_ == Page::kSetup);
  lblFontHint_->setVisible(page_ == Page::kFonts);
  sgFonts_->setVisible(page_ == Page::kFonts);
  if (page_ != Page::kCollapsed) (page_ == Page::kFonts ? static_cast<QWidget*>(sgFonts_) : edNameEnglish_)->setFocus();
  adjustSize();
  Centre();
}

void TTavelSetup::Centre() {
  // screen() can be null, for example before the window is shown; the window is then left where it
  // is.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

// filling_ makes Edited return at once while the fields are set from settings_, so refilling
// neither marks the page modified nor saves.
void TTavelSetup::FillSetup() {
  const SetupFields f = FieldsFrom(settings_);
  filling_ = true;
  edNameEnglish_->setText(Q(f.nameEnglish));
  ui::SetEncodedText(edNameTamil_, f.nameTamil, engine::kTavel);
  edEmail_->setText(Q(f.email));
  lbKeyboard_->setCurrentIndex(f.keyboardPosition);
  lbCharSet_->setCurrentIndex(f.encodingPosition);
  cbStartMinimised_->setChecked(f.startMinimised);
  cbHideSplash_->setChecked(f.hideSplash);
  cbNewTa_->setChecked(f.newTa);
  cbLoadSelected_->setChecked(false);
  cbLoadSelected_->setEnabled(false);
  filling_ = false;
}

// Reads back exactly the fields FillSetup writes; cbLoadSelected_ is not part of SetupFields.
SetupFields TTavelSetup::CurrentFields() const {
  SetupFields f;
  f.nameEnglish = edNameEnglish_->text().toStdString();
  f.nameTamil = ui::EncodedText(edNameTamil_, engine::kTavel);
  f.email = edEmail_->text().toStdString();
  f.keyboardPosition = lbKeyboard_->currentIndex();
  f.encodingPosition = lbCharSet_->currentIndex();
  f.startMinimised = cbStartMinimised_->isChecked();
  f.hideSplash = cbHideSplash_->isChecked();
  f.newTa = cbNewTa_->isChecked();
  return f;
}

// Removes any tray icon and brings the window back on the setup page, with the button captions
// reset from the fonts page.
void TTavelSetup::OpenSetup() {
  DeleteTray();
  FillSetup();
  page_ = Page::kSetup;  // the page is filled afresh, so nothing is left to ask about
  modified_ = false;
  btnSetupHelp_->setText(tr("Setup &Help"));
  btnCancel_->setText(tr("&Cancel"));
  ShowPageControls();
  showNormal();
  raise();
  activateWindow();
}

// AsksToSave decides from the current page, the target and modified_ whether to ask. Ok runs while
// page_ still names the old page, so it saves that page; changing page_ first would save the wrong
// one or nothing.
void TTavelSetup::SwitchPage(Page target) {
  if (AsksToSave(page_, target, modified_) &&
      Ask(this, kSaveTitle, kSaveQuestion, ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo) ==
          ui::MessageAnswer::kYes) {
    Ok();
  }
  // Leaving for any page other than setup or fonts drops the unsaved flag.
  if (target != Page::kSetup && target != Page::kFonts) modified_ = false;
  page_ = target;
  ShowPageControls();
}

// Each user edit marks the page modified and writes the settings at once with rlf set.
void TTavelSetup::Edited() {
  if (filling_) return;
  modified_ = true;
  settings_.rlf = true;
  Save();
}

// A failed write is shown to the user and reported as false.
bool TTavelSetup::Save() {
  if (auto saved = settings_.Save(); !saved) {
    ui::ShowError(std::string(kPanelTitle), saved.error().message, this);
    return false;
  }
  return true;
}

// On the fonts page the grid becomes fLoadEncodings, the restart notice is shown and the setup
// page is reopened. On the setup page the fields are applied, saved and sent to the engine link if
// there is one; on the collapsed page nothing happens.
void TTavelSetup::Ok() {
  if (page_ == Page::kFonts) {
    FontChoice choice{};
    for (int row = 0; row < sgFonts_->rowCount(); ++row) {
      // A row is chosen when its load cell has any text; the row index is also the index into
      // FontChoice.
      choice[static_cast<size_t>(row)] = !sgFonts_->item(row, 1)->text().isEmpty();
    }
    settings_.fLoadEncodings = LoadEncodingsFrom(choice);
    modified_ = false;
    settings_.rlf = true;
    Save();
    Tell(this, kRestartMessage);
    OpenSetup();
    return;
  }
  if (page_ != Page::kSetup) return;
  ApplySetup(CurrentFields(), settings_);
  Save();
  if (engine_ != nullptr) {
    engine_->SetLayout(settings_.KbdType);
    engine_->SetEncoding(settings_.CharSet);
  }
  modified_ = false;
}

void TTavelSetup::Cancel() {
  // Cancel on the fonts page returns to the setup page, refilled from settings_, so grid changes
  // not taken by Ok are dropped.
  if (page_ == Page::kFonts) {
    OpenSetup();
  } else {
    modified_ = false;  // Cancel drops the page's edits without asking
    SwitchPage(Page::kCollapsed);
  }
}

// The button exists only on the setup page, so Ok here stores the setup fields before the page
// changes to fonts.
void TTavelSetup::OpenFontPage() {
  Ok();
  page_ = Page::kFonts;
  const FontChoice choice = FontChoiceFrom(settings_.fLoadEncodings);
  for (int row = 0; row < sgFonts_->rowCount(); ++row) {
    sgFonts_->item(row, 1)->setText(choice[static_cast<size_t>(row)] ? tr("Yes") : QString());
  }
  // The load cell of the first row is made current so Space toggles it at once.
  sgFonts_->setCurrentCell(0, 1);
  ShowPageControls();
}

// currentRow() is -1 when no cell is current; the range check ignores that and any other
// out-of-range row. The grid reaches settings_ only through Ok; Edited just marks the page
// modified.
void TTavelSetup::ToggleFontRow(int row) {
  if (page_ != Page::kFonts || row < 0 || row >= sgFonts_->rowCount()) return;
  QTableWidgetItem* cell = sgFonts_->item(row, 1);
  cell->setText(cell->text().isEmpty() ? tr("Yes") : QString());
  Edited();
}

// Space is consumed only in the load column, so the table does not also act on it; every other
// event goes to the base filter.
bool TTavelSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sgFonts_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && sgFonts_->currentColumn() == 1) {
    ToggleFontRow(sgFonts_->currentRow());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The result of opening the help page is ignored.
void TTavelSetup::OpenHelp() {
  (void)ui::CurrentDesktop().open((homes_.tavelHome / kHelpFile).string());
}

// The page is collapsed first, which may ask to save edits. The box is a child of this window only
// when the window is visible, so it still appears while the window is hidden in the tray.
void TTavelSetup::ShowAbout() {
  if (page_ != Page::kCollapsed) SwitchPage(Page::kCollapsed);
  auto* box = new ui::AboutBox({tr("About Quorel Tavel"), Q(kPanelTitle),
                                *ui::Utf8ToTamil(kAboutTamilLine, engine::kTavel)},
                               isVisible() ? this : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

bool TTavelSetup::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// The tray icon and its menu are created once and kept until DeleteTray. The menu is filled now
// and again on each aboutToShow, so it always reflects the settings.
void TTavelSetup::Minimise() {
  if (!TrayAvailable()) {
    // Hiding would leave no way back: the task bar keeps the window instead.
    if (!toldNoTray_) {
      toldNoTray_ = true;
      Tell(this, kNoTrayMessage);
    }
    showMinimized();
    return;
  }
  if (tray_ == nullptr) {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName("trayIcon");
    tray_->setToolTip(Q(kTrayTip));
    trayMenu_ = std::make_unique<QMenu>();
    connect(trayMenu_.get(), &QMenu::aboutToShow, this, &TTavelSetup::FillTrayMenu);
    FillTrayMenu();
    tray_->setContextMenu(trayMenu_.get());
    // In kiosk mode a click opens the menu and the window cannot be restored from the icon;
    // otherwise a click or double click restores it.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (settings_.kiosk) {
        if (reason == QSystemTrayIcon::Trigger) trayMenu_->popup(QCursor::pos());
      } else if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        RestoreFromTray();
      }
    });
    tray_->show();
  }
  hide();
}

// The tray icon is removed on restore, so each Minimise creates a new one.
void TTavelSetup::RestoreFromTray() {
  DeleteTray();
  showNormal();
  Centre();
  raise();
  activateWindow();
}

// The context menu is detached before trayMenu_ destroys it. deleteLater defers destruction to the
// event loop, because RestoreFromTray runs from the tray's own activated signal.
void TTavelSetup::DeleteTray() {
  if (tray_ == nullptr) return;
  tray_->hide();
  tray_->setContextMenu(nullptr);
  tray_->deleteLater();
  tray_ = nullptr;
  trayMenu_.reset();
}

// Creates the menu on demand even without a tray icon and refills it before returning; trayMenu_
// keeps ownership.
QMenu* TTavelSetup::TrayMenu() {
  if (!trayMenu_) {
    trayMenu_ = std::make_unique<QMenu>();
    connect(trayMenu_.get(), &QMenu::aboutToShow, this, &TTavelSetup::FillTrayMenu);
  }
  FillTrayMenu();
  return trayMenu_.get();
}

void TTavelSetup::FillTrayMenu() {
  // The settings are read afresh: "kiosk" and the current choices may have changed.
  (void)settings_.Load();
  QMenu* menu = trayMenu_.get();
  menu->clear();
  // The engine link's current values win when it reports one; otherwise the stored setting is
  // used.
  const int layout = engine_ != nullptr && engine_->Layout() ? *engine_->Layout() : settings_.KbdType;
  const int encoding = engine_ != nullptr && engine_->Encoding() ? *engine_->Encoding() : settings_.CharSet;
  // A checked state makes the action checkable; each action runs Command with its id when
  // triggered.
  const auto add = [this](QMenu* into, int id, std::string_view text, std::optional<bool> checked = {}) {
    QAction* action = into->addAction(Q(text));
    action->setData(id);
    if (checked) {
      action->setCheckable(true);
      action->setChecked(*checked);
    }
    connect(action, &QAction::triggered, this, [this, id] { Command(id, 0); });
  };
  // Kiosk mode offers only the two layout entries, checked for layout 0 and 1.
  if (settings_.kiosk) {
    add(menu, 49100, "&Tavel Keyboard", layout == 0);
    add(menu, 49101, "Tamil9&9 Keyboard", layout == 1);
    return;
  }
  add(menu, 10000, "Tavel Setup");
  add(menu, 10001, "Quorel Mailer");
  add(menu, 10002, "Quorel Editor");
  add(menu, 10003, "File Converter");
  add(menu, 10004, "Insert Text Editor");
  add(menu, 10005, "Matrix Editor");
  menu->addSeparator();
  QMenu* keyboard = menu->addMenu(tr("Keyboard"));
  // Ids with no menu item are skipped; an entry is checked when its offset from kIdLayoutBase
  // equals the current layout, so kIdLayoutBase + 1 is checked for layout 1.
  for (int id = menu::kIdLayoutBase; id <= menu::kIdLayoutLast; ++id) {
    if (const menu::MenuItem* item = menu::FindItem(id)) add(keyboard, id, item->text, id - menu::kIdLayoutBase == layout);
  }
  QMenu* encodings = menu->addMenu(tr("Encoding"));
  // The ids are listed in display order, and 0 marks where a separator goes.
  for (int id : {49201, 49202, 49203, 49204, 49205, 0, 49206, 49207, 49209, 49208}) {
    if (id == 0) {
      encodings->addSeparator();
    } else if (const menu::MenuItem* item = menu::FindItem(id)) {
      add(encodings, id, item->text, id - menu::kIdEncodingBase == encoding);
    }
  }
  menu->addSeparator();
  add(menu, 49006, "About Tavel");
  add(menu, 10007, "Quit Tavel");
}

// Setting a window flag hides a shown window; OpenSetup shows it again on top. The request always
// reports 1.
int64_t TTavelSetup::OpenSetupOnRequest() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  OpenSetup();
  return 1;
}

// ClassifyCommand maps the id to an action and its program or value; every path returns 0.
int64_t TTavelSetup::Command(int id, int64_t parameter) {
  const panel::Command command = ClassifyCommand(id);
  switch (command.action) {
    case Action::kOpenSetup: OpenSetup(); return 0;
    case Action::kStartCompanion:
      ui::StartCompanion(command.program, {}, std::string(kNotInstalledTitle), this);
      return 0;
    case Action::kQuit: Quit(); return 0;
    case Action::kFileConverter: {
      // Each request opens a new modal form that deletes itself on close.
      auto* form = new TConvForm(settings_, homes_.tavelHome);
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->setModal(true);
      form->show();
      return 0;
    }
    case Action::kHelp: OpenHelp(); return 0;
    case Action::kContact: (void)ui::CurrentDesktop().open("mailto:" TAVEL_MAKER_MAIL); return 0;
    case Action::kAbout: ShowAbout(); return 0;
    case Action::kConvertWorkFile: ConvertWorkFile(id, parameter); return 0;
    case Action::kSetLayout:
      if (engine_ != nullptr) engine_->SetLayout(command.value);
      return 0;
    case Action::kSetEncoding:
      if (engine_ != nullptr) engine_->SetEncoding(command.value);
      return 0;
    case Action::kInsertText: InsertText(command.value); return 0;
    case Action::kDefaultRomanised: {
      // Cancelling the dialog returns an empty name and nothing is changed; a failed copy is shown
      // as an error.
      const QString chosen = QFileDialog::getOpenFileName(nullptr, tr("Default Romanised"),
                                                          QString::fromStdString(homes_.tavelHome.string()),
                                                          kRomanisedFilter);
      if (chosen.isEmpty()) return 0;
      if (auto made = MakeDefaultRomanised(chosen.toStdString(), homes_.tavelHome); !made) {
        ui::ShowError(std::string(kPanelTitle), made.error().message, this);
      }
      return 0;
    }
    case Action::kSelection: StartSelectionCommand(command.value); return 0;
    case Action::kContinueSelection: TakeCopiedSelection(); return 0;
    default: return 0;
  }
}

void TTavelSetup::ConvertWorkFile(int id, int64_t parameter) {
  // Programs name the encoding by converter identifier; a bare engine number is read as one.
  if (parameter >= 0 && parameter < 100) parameter += Number(ConverterId::kRomanised);
  const auto conversion = WorkFileConversionFor(id, static_cast<long>(parameter));
  if (!conversion) return;
  TextFileConverter converter(homes_.tavelHome);
  // A value returned by SelectMatrixForEncoding is a refusal, so the file is left untouched when
  // either side is refused.
  if (converter.SelectMatrixForEncoding("src", conversion->source) ||
      converter.SelectMatrixForEncoding("dst", conversion->target)) {
    return;
  }
  // In place: the work file is replaced only once the whole output is written.
  (void)converter.ConvertFile(platform::TempFolder() / kWorkFileName, {});
}

void TTavelSetup::InsertText(int line) {
  const auto file = InsertTextFile(homes_.userHome, static_cast<uint16_t>(kFirstInsertCommand + line - 1));
  if (!file) return;
  auto content = ReadWholeFile(*file);
  if (!content) return;
  // The text replaces the clipboard, which is not restored after the paste.
  QApplication::clipboard()->setText(ui::EightBitToQString(*content));
  PasteIntoFocusedWindow();
}

void TTavelSetup::StartSelectionCommand(int id) {
  QClipboard* clipboard = QApplication::clipboard();
  // A second command replaces the first; the clipboard saved is still the user's.
  if (pendingSelection_ == 0) savedClipboard_ = CopyOf(clipboard->mimeData());
  pendingSelection_ = id;
  // Clearing lets a non-empty clipboard be taken as the fresh copy, rather than as whatever was
  // there before.
  clipboard->clear();
  using platform::KeyEvent;
  const KeyEvent keys[] = {KeyEvent::Modifier(platform::kVirtualKeyControl), KeyEvent::Key('C'),
                           KeyEvent::Modifier(platform::kVirtualKeyControl), KeyEvent::QueueSync()};
  // If the keys cannot be played, the PRIMARY selection is used at once instead of waiting.
  if (!platform::PlayKeyEvents(keys, "TTavelSetup")) {
    FinishSelection(clipboard->text(QClipboard::Selection));
    return;
  }
  selectionTimer_->start(kSelectionWaitMs);
}

// After the copy keys (9019) or a clipboard change: the copy may arrive in either order.
void TTavelSetup::TakeCopiedSelection() {
  // Empty text, such as after the clear in StartSelectionCommand, is ignored, so only a real copy
  // finishes the selection.
  if (pendingSelection_ == 0) return;
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) FinishSelection(text);
}

// pendingSelection_ is reset before any work, so a later timeout or clipboard change returns at
// once. The saved clipboard comes back when the command pasted nothing. While a dialog is pending
// it is kept, so quitting the dialog can still restore it.
void TTavelSetup::FinishSelection(const QString& text) {
  const int id = pendingSelection_;
  if (id == 0) return;
  pendingSelection_ = 0;
  selectionTimer_->stop();
  if (!RunSelectionCommand(id, text)) GiveClipboardBack();
  if (!dialogPending_) savedClipboard_.reset();
}

// The selection is written to a file in the user home, and a conversion form is opened on it and a
// target file. On success the target becomes the clipboard and the saved clipboard is dropped.
// When the form is destroyed both files are removed, and the text is pasted, or the clipboard
// given back if no conversion succeeded.
bool TTavelSetup::ConvertThroughDialog(const std::string& bytes, ConverterId detected) {
  const std::filesystem::path source = homes_.userHome / "selection_o";
  const std::filesystem::path target = homes_.userHome / "selection_t";
  if (auto written = WriteFileAtomically(source, bytes); !written) {
    ui::ShowError(std::string(kPanelTitle), written.error().message, this);
    return false;
  }
  auto* form = new TConvForm(settings_, homes_.tavelHome);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->PresetForSelection(QString::fromStdString(source.string()), QString::fromStdString(target.string()));
  if (detected != ConverterId::kNone) form->ShowDetectedEncoding(detected, "src");
  dialogPending_ = true;
  connect(form, &TConvForm::finished, this, [this, form, target](bool succeeded) {
    if (!succeeded) return;  // the user may choose again, or quit
    auto converted = ReadWholeFile(target);
    if (!converted) return;
    const std::string& out = *converted;
    // The target is read as UTF-8 when the form's target encoding is Unicode, and as 8-bit bytes
    // otherwise.
    QApplication::clipboard()->setText(form->targetIsUnicode()
                                           ? QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()))
                                           : ui::EightBitToQString(out));
    savedClipboard_.reset();
    dialogPending_ = false;
  });
  connect(form, &QObject::destroyed, this, [this, source, target] {
    std::error_code ignored;
    std::filesystem::remove(source, ignored);
    std::filesystem::remove(target, ignored);
    if (dialogPending_) {
      GiveClipboardBack();  // quit without converting
    } else {
      PasteIntoFocusedWindow();
    }
    dialogPending_ = false;
    savedClipboard_.reset();
  });
  form->show();
  return true;
}

void TTavelSetup::GiveClipboardBack() {
  // release hands ownership of the saved data to the clipboard; with nothing saved the clipboard
  // is left as it is.
  if (savedClipboard_) QApplication::clipboard()->setMimeData(savedClipboard_.release());
}

// Returns true only when a result was pasted back or the conversion dialog was opened; false makes
// FinishSelection restore the user's clipboard.
bool TTavelSetup::RunSelectionCommand(int id, const QString& text) {
  if (text.isEmpty()) {
    Tell(this, kNoSelectionMessage);
    return false;
  }
  const SelectedText selected = FromClipboardText(text);
  QClipboard* clipboard = QApplication::clipboard();
  // The result goes back in the form it was converted to, then Ctrl+V pastes it into the focused
  // window.
  const auto pasteBack = [clipboard](const std::string& result, bool utf8) {
    clipboard->setText(utf8 ? QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size()))
                            : ui::EightBitToQString(result));
    PasteIntoFocusedWindow();
    return true;
  };
  // Text that is no 8-bit Tamil is Unicode; the byte detector would read its UTF-8 as 8-bit.
  const ConverterId detected = selected.utf8 ? ConverterId::kUnicode : DetectTextEncoding(selected.bytes);
  switch (id) {
    // The program named in settings is used as given when it is a file, otherwise looked up under
    // the program home; it gets the detected encoding number and the selected text.
    case 49002: {
      const std::filesystem::path given(settings_.VellumEXE);
      const std::filesystem::path program = std::filesystem::is_regular_file(given) ? given : homes_.tavelHome / given;
      if (!std::filesystem::is_regular_file(program)) {
        Tell(this, VellumMissingMessage(program.string()));
      } else {
        (void)ui::CurrentDesktop().start(program, {std::to_string(Number(detected)), text.toStdString()});
      }
      return false;
    }
    // The wrapped text is pasted back in the same form the selection came in.
    case 49003: return pasteBack(WrapSelection(selected.bytes, selected.utf8), selected.utf8);
    case 49007:
      Tell(this, CheckSelectionMessage(detected).value_or(kUndetectedEncodingMessage));
      return false;
    // The selection bytes are written to a file in the user home, which is passed to the mail
    // program with -F.
    case 49008: {
      const std::filesystem::path file = homes_.userHome / "selection_s";
      if (auto written = WriteFileAtomically(file, selected.bytes); !written) {
        ui::ShowError(std::string(kPanelTitle), written.error().message, this);
      } else {
        ui::StartCompanion(kSmtpMailerProgram, {"-F" + file.string(), "-X"}, std::string(kNotInstalledTitle), this);
      }
      return false;
    }
    default: break;
  }
  // Ids with no conversion target end here without a message.
  if (id == 49305) return ConvertThroughDialog(selected.bytes, detected);
  const auto target = SelectionTarget(id);
  if (!target) return false;
  // Conversion needs a known source, so undetected text is refused before any file is written.
  if (detected == ConverterId::kNone) {
    ui::ShowError(std::string(kConversionTitle), std::string(kUndetectedEncodingMessage), this);
    return false;
  }
  // The converter works on files: the selection goes through a work file of the user's.
  const std::filesystem::path work = homes_.userHome / "selection_c";
  if (auto written = WriteFileAtomically(work, selected.bytes); !written) {
    ui::ShowError(std::string(kPanelTitle), written.error().message, this);
    return false;
  }
  TextFileConverter converter(homes_.tavelHome);
  ConversionResult result;
  // A refusal from either side is kept in result.messages; ConvertFile runs only when both sides
  // are accepted.
  if (auto refused = converter.SelectMatrixForEncoding("src", detected)) {
    result.messages.emplace_back(*refused);
  } else if (auto refusedTarget = converter.SelectMatrixForEncoding("dst", *target)) {
    result.messages.emplace_back(*refusedTarget);
  } else {
    result = converter.ConvertFile(work, {});
  }
  // The converted text is read back from the work file before it is removed; the work file is
  // removed whether or not the conversion succeeded.
  auto converted = ReadWholeFile(work);
  std::error_code ignored;
  std::filesystem::remove(work, ignored);
  if (!result.lastResult || !converted) {
    for (const std::string& message : result.messages) ui::ShowError(std::string(kConversionTitle), message, this);
    return false;
  }
  return pasteBack(*converted, result.targetIsUnicode);
}

// Any answer other than Yes keeps the program running and returns false.
bool TTavelSetup::Quit() {
  if (Ask(this, kPanelTitle, kQuitQuestion, ui::MessageIcon::kWarning, ui::MessageButtons::kYesNo) !=
      ui::MessageAnswer::kYes) {
    return false;
  }
  close();
  return true;
}

// The tray icon goes before the window closes, and closed is emitted only after the base handler
// has run.
void TTavelSetup::closeEvent(QCloseEvent* event) {
  DeleteTray();
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace tavel::panel
