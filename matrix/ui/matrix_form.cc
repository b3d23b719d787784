/*
 * A main window for editing one matrix, spread over four tabbed pages: encoding fields, vowel and
 * consonant lists with a replacement grid, modifier signs, and the full grid with a try-and-check
 * area. All pages read from and write to one MatrixFormState held in state_. Collect copies the
 * widgets into state_, and ShowContent, ShowGrids and ShowLists copy it back. While they do,
 * filling_ is set so those changes neither mark the form modified nor start exit handlers. Leaving
 * a list rebuilds the grid from the lists and then the lists from the grid, and a grid edit
 * rebuilds the lists.
 */
#include "matrix/ui/matrix_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdlib>

#include "engine/charset.h"
#include "ui/core/encoding_fonts.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::matrixpad {
namespace {

using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

constexpr char kTitle[] = "Quorel Matrix Editor";
constexpr char kFilter[] = "Matrix files (*.mtx)";
// When a file opens, at most this many read problems are listed one by one; the rest are summed up
// in a single closing line.
constexpr int kMaxShownProblems = 12;
// The font button shows this when no family is set, and EncodingNameExit turns it back into an
// empty family before calling ApplyFont.
constexpr char kNoFont[] = "(none)";

// Uses the suite's 8-bit mapping. It serves the plain text fields, and it also serves the Tamil
// fields unless lowBytes_ is set.
QString Shown(const std::string& bytes) { return ui::EightBitToQString(bytes); }

// A widget's text as bytes; a character that stands for no byte (pasted from elsewhere)
// is left out.
std::string Bytes(const QString& text) {
  // If the whole text converts, it is used as is. Otherwise each character is tried on its own, so
  // only the characters that have no byte are lost.
  if (auto bytes = ui::QStringToEightBit(text)) return *std::move(bytes);
  std::string out;
  for (QChar c : text) {
    if (auto byte = ui::QStringToEightBit(QString(c))) out += *byte;
  }
  return out;
}

// Unicode Tamil in its one-byte form: bytes 80-FF stand for U+0B80-U+0BFF and are shown
// as those letters; the mapping goes both ways, so every byte comes back.
QString LowBytesShown(const std::string& bytes) {
  QString out;
  // Byte 0x95 becomes U+0B95, and byte 0x41 stays U+0041, so ASCII text reads unchanged.
  for (unsigned char b : bytes) out += QChar(static_cast<char16_t>(b >= 0x80 ? 0x0B00 | b : b));
  return out;
}

std::string LowBytes(const QString& text) {
  std::string out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Only ASCII and the U+0B80-U+0BFF block map back, and U+0B95 & 0xFF gives 0x95 again. Every
    // other character is dropped.
    if ((u >= 0x0B80 && u <= 0x0BFF) || u < 0x80) out += static_cast<char>(u & 0xFF);
  }
  return out;
}

// The two wordings of each list's label: the letters with their vowel, or pure.
struct ListLabel {
  const char* name;
  const char* withA;
  const char* pure;
};
// Entry l labels list l. The vowel entry has the same wording in both forms, so toggling Defining
// Meys changes only the consonant labels.
constexpr ListLabel kListLabels[kListCount] = {
    {"vowelList", "உயிர் (அ ஆ இ ஈ உ ஊ எ ஏ ஐ ஒ ஓ ஔ ஃ) :", "உயிர் (அ ஆ இ ஈ உ ஊ எ ஏ ஐ ஒ ஓ ஔ ஃ) :"},
    {"hardList", "வல்லினம் (க ச ட த ப ற) :", "வல்லின மெய் (க் ச் ட் த் ப் ற்) :"},
    {"softList", "மெல்லினம் (ங ஞ ண ந ம ன) :", "மெல்லின மெய் (ங் ஞ் ண் ந் ம் ன்) :"},
    {"medialList", "இடையினம் (ய ர ல வ ழ ள) :", "இடையின மெய் (ய் ர் ல் வ் ழ் ள்) :"},
    {"granthaList", "கிரந்தம் (ஷ ஸ ஜ ஹ க்ஷ) :", "கிரந்த மெய் (ஷ் ஸ் ஜ் ஹ் க்ஷ்) :"},
};

struct ModifierField {
  const char* name;
  const char* label;
  const char* sign;  // the Unicode sign, as a hint
};
// Entry m builds modifier field m. Relabel indexes the same widget arrays by kPulli, kOMark and
// kOoMark, so this order has to agree with those enumerators.
constexpr ModifierField kModifierFields[kModifierCount] = {
    {"kaalChar", "Kaa&l Character", "ா"},   {"kurilKokki", "Kuril Kokk&i :", "ி"},
    {"nedilKokki", "Nedil Kokki :", "ீ"},    {"uMark", "&u Mark :", "ு"},
    {"uuMark", "uu Mark :", "ூ"},            {"kurilKombu", "Kuril Kom&bu :", "ெ"},
    {"nedilKombu", "Nedil Kombu :", "ே"},   {"aiMark", "ai Mar&k :", "ை"},
    {"oMark", "&o Mark :", "ொ"},             {"ooMark", "oo Mark :", "ோ"},
    {"auMark", "au Ma&rk :", "ௌ"},           {"pulliChar", "&Pulli Character :", "்"},
};
// Where each field stands on its page (row, column pair): the two that Defining Meys
// shows come last, so hiding them leaves no gap.
constexpr std::pair<int, int> kModifierPlaces[kModifierCount] = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}, {3, 1}, {5, 0}};

// The suite's 8-bit family for a matrix that names no font or one that is missing, from
// the name of its encoding; empty when the name says nothing.
QString SuiteFamilyFor(const std::string& encodingName) {
  // Lowercasing makes every test case-insensitive, and the first test that matches wins. For
  // example, "TAM-TSCII" is taken as kTscii, because the "tscii" test comes before the "tam"
  // prefix.
  const QString name = QString::fromLatin1(encodingName).toLower();
  int encoding = -1;
  if (name.contains("tscii")) encoding = engine::kTscii;
  else if (name.startsWith("tab")) encoding = engine::kTab;
  else if (name.startsWith("tam")) encoding = engine::kTam;
  else if (name.contains("quorel 6") || name.contains("quorel-6")) encoding = engine::kQuorel6;
  else if (name.contains("tavel") && !name.contains("roman")) encoding = engine::kTavel;
  // A name that no test matches gives an empty family, and ApplyFont then falls back further.
  return encoding < 0 ? QString() : QString::fromUtf8(ui::EightBitFamily(encoding));
}

// Any encoding name containing "unicode", in any case, switches the Tamil fields to the low-byte
// mapping above.
bool IsLowBytesUnicode(const std::string& encodingName) {
  return QString::fromLatin1(encodingName).contains("unicode", Qt::CaseInsensitive);
}

// Every cell gets an empty item up front, because Collect and ShowGrids call item(r, c)->text()
// and setText without a null check.
QTableWidget* MakeGrid(const char* name, int rows, int columns) {
  auto* grid = new QTableWidget(rows, columns);
  grid->setObjectName(name);
  grid->setTabKeyNavigation(false);  // Tab leaves the grid; arrows move inside it
  grid->setAlternatingRowColors(true);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid->horizontalHeader()->setHighlightSections(true);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) grid->setItem(r, c, new QTableWidgetItem);
  }
  return grid;
}

QLineEdit* MakeField(const char* name, QWidget* parent = nullptr) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  return field;
}

}  // namespace

TMatrixForm::TMatrixForm(std::filesystem::path home, std::string folder, QWidget* parent)
    : QMainWindow(parent), home_(std::move(home)), folder_(std::move(folder)) {
  setObjectName("TMatrixForm");
  setWindowTitle("Quorel Tamil Matrix Editor[*]");
  // Returns the chosen path, or an empty QString on cancel. Callers take an empty path to mean "do
  // nothing".
  chooseFile = [this](bool save) {
    const QString start = QString::fromStdString(folder_);
    QFileDialog dialog(this, save ? "Save Matrix As" : "Open Matrix", start, kFilter);
    dialog.setDefaultSuffix("mtx");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  // The dialog starts from the current Tamil font. Cancelling gives nullopt, so the font and the
  // modified flag stay as they were.
  chooseFont = [this]() -> std::optional<QString> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, tamilFont_, this, "Font");
    if (!ok) return std::nullopt;
    return font.family();
  };

  // ShowPage uses a Page value directly as the tab index, so the order of these addTab calls has
  // to match kEncodingPage and kMatrixPage.
  pages_ = new QTabWidget;
  pages_->setObjectName("pages");
  pages_->addTab(MakeEncodingPage(), "&Encoding Parameters");
  pages_->addTab(MakeVowelsPage(), "&Vowels and Consos");
  pages_->addTab(MakeModifiersPage(), "Mo&difiers");
  pages_->addTab(MakeMatrixPage(), "&Matrix");
  setCentralWidget(pages_);
  MakeMenus();
  statusBar()->setObjectName("statusBar");
  resize(1000, 760);

  // ShowContent runs before ApplyFont because ApplyFont begins with Collect. Run first, that
  // Collect would read the still-empty widgets back over the new state_.
  state_ = NewMatrix(folder_);
  ShowContent();
  ApplyFont(QString());
}

QWidget* TMatrixForm::MakeEncodingPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  MTXFileName_ = MakeField("MTXFileName");
  encName_ = MakeField("encName");
  fontButton_ = new QPushButton;
  fontButton_->setObjectName("fontButton");
  fontButton_->setToolTip("Choose the font that shows the encoding's text");
  notdefTag_ = MakeField("notdefTag");
  createdBy_ = MakeField("createdBy");
  emailAddress_ = MakeField("emailAddress");
  remarks_ = new QPlainTextEdit;
  remarks_->setObjectName("remarks");
  remarks_->setTabChangesFocus(true);
  form->addRow("File &Name :", MTXFileName_);
  form->addRow("Encodin&g :", encName_);
  form->addRow("F&ont :", fontButton_);
  form->addRow("&Undef Tag :", notdefTag_);
  form->addRow("&Created By :", createdBy_);
  form->addRow("Email Add&ress :", emailAddress_);
  form->addRow("Remar&ks :", remarks_);
  // textEdited fires only when the user types, not on setText, so ShowContent filling these fields
  // never marks the form modified.
  connect(MTXFileName_, &QLineEdit::editingFinished, this, &TMatrixForm::MTXFileNameExit);
  connect(encName_, &QLineEdit::editingFinished, this, &TMatrixForm::EncodingNameExit);
  connect(fontButton_, &QPushButton::clicked, this, &TMatrixForm::fontButtonClick);
  for (QLineEdit* field : {MTXFileName_, encName_, notdefTag_, createdBy_, emailAddress_}) {
    connect(field, &QLineEdit::textEdited, this, &TMatrixForm::FormModified);
  }
  // textChanged also fires on setPlainText, so this connection relies on the filling_ check inside
  // FormModified.
  connect(remarks_, &QPlainTextEdit::textChanged, this, &TMatrixForm::FormModified);
  return page;
}

QWidget* TMatrixForm::MakeVowelsPage() {
  auto* page = new QWidget;
  auto* columns = new QHBoxLayout(page);
  auto* left = new QFormLayout;
  defMeys_ = new QCheckBox("Defining Mey&s ");
  defMeys_->setObjectName("defMeys");
  separator_ = MakeField("separator");
  separator_->setMaxLength(8);
  left->addRow(defMeys_);
  left->addRow("Se&parator :", separator_);
  for (int l = 0; l < kListCount; ++l) {
    lists_[l] = MakeField(kListLabels[l].name);
    listLabels_[l] = new QLabel;
    listLabels_[l]->setBuddy(lists_[l]);
    left->addRow(listLabels_[l], lists_[l]);
    // listsEdited_ records that a list was typed in. Save, Try, Check and Expand can then push the
    // lists into the grid through CollectListsIfEdited, even when focus never left the field.
    connect(lists_[l], &QLineEdit::textEdited, this, [this] {
      listsEdited_ = true;
      FormModified();
    });
    connect(lists_[l], &QLineEdit::editingFinished, this, &TMatrixForm::VowelsConsosListExit);
  }
  auto* hint = new QLabel("Items are separated by spaces or the separator; leaving a list fills the matrix.");
  hint->setWordWrap(true);
  left->addRow(hint);
  columns->addLayout(left, 2);

  auto* right = new QVBoxLayout;
  auto* heading = new QLabel(" Character &Replacement");
  ReplaceMatrix_ = MakeGrid("ReplaceMatrix", kReplacePairs, 2);
  ReplaceMatrix_->setHorizontalHeaderLabels({"Find", "Put"});
  heading->setBuddy(ReplaceMatrix_);
  right->addWidget(heading);
  right->addWidget(ReplaceMatrix_);
  columns->addLayout(right, 1);

  // setChecked in ShowContent emits toggled too. The filling_ check keeps a loaded file from being
  // relabeled through defMeysClick and marked modified.
  connect(defMeys_, &QCheckBox::toggled, this, [this] {
    if (filling_) return;
    defMeysClick();
    FormModified();
  });
  connect(separator_, &QLineEdit::textEdited, this, &TMatrixForm::FormModified);
  // Leaving the separator rebuilds the lists from the grid through TamilMatrixExit.
  connect(separator_, &QLineEdit::editingFinished, this, &TMatrixForm::TamilMatrixExit);
  connect(ReplaceMatrix_, &QTableWidget::itemChanged, this, &TMatrixForm::FormModified);
  return page;
}

QWidget* TMatrixForm::MakeModifiersPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  for (int m = 0; m < kModifierCount; ++m) {
    modifiers_[m] = MakeField(kModifierFields[m].name);
    modifiers_[m]->setToolTip(QString::fromUtf8("Bytes of the sign %1").arg(QString::fromUtf8(kModifierFields[m].sign)));
    modifierLabels_[m] = new QLabel(kModifierFields[m].label);
    modifierLabels_[m]->setObjectName(QString::fromLatin1(kModifierFields[m].name) + "Label");
    modifierLabels_[m]->setBuddy(modifiers_[m]);
    const int row = kModifierPlaces[m].first;
    // A place's column pair doubles to a grid column. For example, oMark at {4,1} puts its label
    // in row 4, column 2 and its field in row 4, column 3.
    const int column = kModifierPlaces[m].second * 2;
    grid->addWidget(modifierLabels_[m], row, column);
    grid->addWidget(modifiers_[m], row, column + 1);
    connect(modifiers_[m], &QLineEdit::textEdited, this, &TMatrixForm::FormModified);
  }
  // Columns 1 and 3 hold the fields, so only those columns widen with the window.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setHorizontalSpacing(12);
  outer->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* expand = new QPushButton("E&xpand Columns with Modifiers");
  expand->setObjectName("expandButton");
  auto* clear = new QPushButton("&Clear Entries (This Page)");
  clear->setObjectName("clearButton");
  buttons->addWidget(expand);
  buttons->addWidget(clear);
  buttons->addStretch();
  outer->addLayout(buttons);
  outer->addStretch();
  connect(expand, &QPushButton::clicked, this, &TMatrixForm::ExpandModifiers);
  connect(clear, &QPushButton::clicked, this, &TMatrixForm::clearButtonClick);
  return page;
}

QWidget* TMatrixForm::MakeMatrixPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  TamilMatrix_ = MakeGrid("TamilMatrix", kRows, kColumns);
  QStringList columns;
  for (std::string_view h : kColumnHeadings) columns << QString::fromLatin1(h.data(), static_cast<int>(h.size()));
  QStringList rows;
  for (std::string_view h : kRowHeadings) rows << QString::fromLatin1(h.data(), static_cast<int>(h.size()));
  TamilMatrix_->setHorizontalHeaderLabels(columns);
  TamilMatrix_->setVerticalHeaderLabels(rows);
  outer->addWidget(TamilMatrix_, 1);

  auto* trial = new QGridLayout;
  trySample_ = MakeField("trySample");
  tryUnicode_ = MakeField("tryUnicode");
  tryUnicode_->setReadOnly(true);
  tryBack_ = MakeField("tryBack");
  tryBack_->setReadOnly(true);
  tryVerdict_ = new QLabel;
  tryVerdict_->setObjectName("tryVerdict");
  auto* tryButton = new QPushButton("&Try");
  tryButton->setObjectName("tryButton");
  auto* checkButton = new QPushButton("Chec&k");
  checkButton->setObjectName("checkButton");
  checkResults_ = new QPlainTextEdit;
  checkResults_->setObjectName("checkResults");
  checkResults_->setReadOnly(true);
  checkResults_->setTabChangesFocus(true);
  // The results box is three text lines tall plus a small margin, which leaves the space above it
  // to the grid.
  checkResults_->setMaximumHeight(fontMetrics().lineSpacing() * 3 + 12);
  auto* sampleLabel = new QLabel("Tr&y :");
  sampleLabel->setBuddy(trySample_);
  trial->addWidget(sampleLabel, 0, 0);
  trial->addWidget(trySample_, 0, 1);
  trial->addWidget(tryButton, 0, 2);
  trial->addWidget(new QLabel("Unicode :"), 1, 0);
  trial->addWidget(tryUnicode_, 1, 1);
  trial->addWidget(new QLabel("Back :"), 2, 0);
  trial->addWidget(tryBack_, 2, 1);
  trial->addWidget(tryVerdict_, 2, 2);
  trial->addWidget(checkButton, 3, 2, Qt::AlignTop);
  trial->addWidget(checkResults_, 3, 0, 1, 2);
  trial->setColumnStretch(1, 1);
  outer->addLayout(trial);
  setTabOrder(TamilMatrix_, trySample_);
  setTabOrder(trySample_, tryButton);
  setTabOrder(tryButton, tryUnicode_);
  setTabOrder(tryUnicode_, tryBack_);
  setTabOrder(tryBack_, checkButton);
  setTabOrder(checkButton, checkResults_);
  // Every cell change rebuilds the lists, not just leaving the grid. The filling_ check skips the
  // item changes that ShowGrids itself makes.
  connect(TamilMatrix_, &QTableWidget::itemChanged, this, [this] {
    if (filling_) return;
    FormModified();
    TamilMatrixExit();
  });
  connect(trySample_, &QLineEdit::returnPressed, this, &TMatrixForm::TryClick);
  connect(tryButton, &QPushButton::clicked, this, &TMatrixForm::TryClick);
  connect(checkButton, &QPushButton::clicked, this, &TMatrixForm::CheckClick);
  return page;
}

void TMatrixForm::MakeMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("fileMenu");
  // Wraps a member-function pointer in a slot, and an empty key sequence leaves the action without
  // a shortcut. Handlers that return bool, such as MatrixSaveClick, have their result dropped
  // here.
  auto add = [this](QMenu* menu, const char* text, const char* name, QKeySequence key, auto handler) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  add(file, "&Open Matrix", "MatrixOpen", QKeySequence::Open, &TMatrixForm::MatrixOpenClick);
  add(file, "&New Matrix", "MatrixNew", QKeySequence::New, &TMatrixForm::MatrixNewClick);
  add(file, "&Save Matrix", "MatrixSave", QKeySequence::Save, &TMatrixForm::MatrixSaveClick);
  add(file, "Save Matrix &As", "SaveMatrixAs1", QKeySequence::SaveAs, &TMatrixForm::SaveMatrixAs1Click);
  file->addSeparator();
  add(file, "E&xit", "MatrixExit", QKeySequence::Quit, &TMatrixForm::MatrixExitClick);
  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("helpMenu");
  add(help, "&Contents", "Contents1", QKeySequence::HelpContents, &TMatrixForm::Contents1Click);
  add(help, "&About", "About1", QKeySequence(), &TMatrixForm::About1Click);
}

// Opens a file from home, then builds a sample from three cells: row 7, column 0, row 10, column
// 2, and row 15, pure column. It runs Try and Check on that sample and then shows the given page,
// which is cast straight to Page.
TMatrixForm* TMatrixForm::Sample(const std::filesystem::path& home, const char* file, int page) {
  auto* form = new TMatrixForm(home, home.string());
  form->OpenFile(QString::fromStdString((home / file).string()));
  const auto& cells = form->state_.cells;
  form->trySample_->setText(form->TamilShown(cells[7][0] + cells[10][2] + cells[15][kPureColumn]));
  form->TryClick();
  form->CheckClick();
  form->ShowPage(static_cast<Page>(page));
  return form;
}

// Text shown with one mapping must be collected with the same one. EncodingNameExit therefore
// collects before it flips lowBytes_ and shows everything again afterwards.
QString TMatrixForm::TamilShown(const std::string& bytes) const {
  return lowBytes_ ? LowBytesShown(bytes) : Shown(bytes);
}

std::string TMatrixForm::TamilBytes(const QString& text) const {
  return lowBytes_ ? LowBytes(text) : Bytes(text);
}

// Collect reads the fields with the old mapping before lowBytes_ changes, and nothing happens when
// the setting is unchanged. The font is applied again because its fallback wording depends on
// lowBytes_.
void TMatrixForm::EncodingNameExit() {
  Collect();
  const bool lowBytes = IsLowBytesUnicode(state_.encodingName);
  if (lowBytes == lowBytes_) return;
  lowBytes_ = lowBytes;
  ShowContent();
  ApplyFont(fontButton_->text() == kNoFont ? QString() : fontButton_->text());
}

void TMatrixForm::ShowPage(Page page) { pages_->setCurrentIndex(page); }

// Collects first, so the returned reference into state_ matches the widgets at the moment of the
// call.
const MatrixFormState& TMatrixForm::content() {
  Collect();
  return state_;
}

// The file name goes through toStdString, plain fields through the 8-bit mapping, and Tamil fields
// through TamilBytes. Lists are only copied here; VowelsConsosListExit is what turns them into
// cells.
void TMatrixForm::Collect() {
  state_.fileName = MTXFileName_->text().toStdString();
  state_.encodingName = Bytes(encName_->text());
  state_.notdefTag = Bytes(notdefTag_->text());
  state_.createdBy = Bytes(createdBy_->text());
  state_.emailAddress = Bytes(emailAddress_->text());
  state_.remarks = Bytes(remarks_->toPlainText());
  state_.definingMeys = defMeys_->isChecked();
  state_.separator = TamilBytes(separator_->text());
  for (int l = 0; l < kListCount; ++l) state_.lists[l] = TamilBytes(lists_[l]->text());
  for (int m = 0; m < kModifierCount; ++m) state_.modifiers[m] = TamilBytes(modifiers_[m]->text());
  for (int r = 0; r < kReplacePairs; ++r) {
    for (int c = 0; c < 2; ++c) state_.replacement[r][c] = TamilBytes(ReplaceMatrix_->item(r, c)->text());
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) state_.cells[r][c] = TamilBytes(TamilMatrix_->item(r, c)->text());
  }
}

// filling_ covers only the direct field updates. ShowGrids sets its own guard, and Relabel runs
// last because it reads the checkbox just set.
void TMatrixForm::ShowContent() {
  filling_ = true;
  MTXFileName_->setText(QString::fromStdString(state_.fileName));
  encName_->setText(Shown(state_.encodingName));
  notdefTag_->setText(Shown(state_.notdefTag));
  createdBy_->setText(Shown(state_.createdBy));
  emailAddress_->setText(Shown(state_.emailAddress));
  remarks_->setPlainText(Shown(state_.remarks));
  defMeys_->setChecked(state_.definingMeys);
  separator_->setText(TamilShown(state_.separator));
  for (int m = 0; m < kModifierCount; ++m) modifiers_[m]->setText(TamilShown(state_.modifiers[m]));
  filling_ = false;
  ShowGrids();
  ShowLists();
  Relabel();
}

void TMatrixForm::ShowGrids() {
  filling_ = true;
  for (int r = 0; r < kReplacePairs; ++r) {
    for (int c = 0; c < 2; ++c) ReplaceMatrix_->item(r, c)->setText(TamilShown(state_.replacement[r][c]));
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) TamilMatrix_->item(r, c)->setText(TamilShown(state_.cells[r][c]));
  }
  filling_ = false;
}

// List setText emits no textEdited, so no guard is needed. listsEdited_ is cleared because the
// lists now match state_.
void TMatrixForm::ShowLists() {
  for (int l = 0; l < kListCount; ++l) lists_[l]->setText(TamilShown(state_.lists[l]));
  listsEdited_ = false;
}

// With Defining Meys checked, the pulli field is relabeled "a Mark", the o and oo fields appear,
// and the list labels switch to the pure consonant wording.
void TMatrixForm::Relabel() {
  const bool meys = defMeys_->isChecked();
  modifierLabels_[kPulli]->setText(meys ? "&a Mark :" : "&Pulli Character :");
  for (Modifier m : {kOMark, kOoMark}) {
    modifierLabels_[m]->setVisible(meys);
    modifiers_[m]->setVisible(meys);
  }
  for (int l = 0; l < kListCount; ++l) {
    listLabels_[l]->setText(QString::fromUtf8(meys ? kListLabels[l].pure : kListLabels[l].withA));
  }
}

// The [*] in the window title shows or hides with setWindowModified.
void TMatrixForm::FormModified() {
  if (filling_) return;
  modified_ = true;
  setWindowModified(true);
}

void TMatrixForm::CollectListsIfEdited() {
  if (!listsEdited_) return;
  VowelsConsosListExit();
}

// Returns true when it is fine to go on: there are no changes, the answer is No, or a Yes led to a
// save that succeeded.
bool TMatrixForm::AskToSave() {
  if (!modified_) return true;
  const MessageAnswer answer =
      ui::ShowMessage({kTitle, "Save Changes ?", MessageIcon::kQuestion, MessageButtons::kYesNoCancel}, this);
  if (answer == MessageAnswer::kCancel) return false;
  // A save that did not happen (refused, or its dialog cancelled) keeps the changes open.
  if (answer == MessageAnswer::kYes) return MatrixSaveClick();
  return true;
}

void TMatrixForm::MatrixNewClick() {
  if (!AskToSave()) return;
  state_ = NewMatrix(folder_);
  // lowBytes_ is reset before ShowContent so that the new matrix is shown through the 8-bit
  // mapping.
  lowBytes_ = false;
  ShowContent();
  ApplyFont(QString());
  trySample_->clear();
  tryUnicode_->clear();
  tryBack_->clear();
  tryVerdict_->clear();
  checkResults_->clear();
  // The flag is cleared only after every reset above, so the new form opens unmodified.
  modified_ = false;
  setWindowModified(false);
  ShowPage(kEncodingPage);
}

void TMatrixForm::MatrixOpenClick() {
  if (!AskToSave()) return;
  const QString path = chooseFile(false);
  if (path.isEmpty()) return;
  OpenFile(path);
}

// Reads into a local MTX, so a failed read leaves the current matrix and widgets untouched. It
// returns false only in that case.
bool TMatrixForm::OpenFile(const QString& path) {
  MTX mtx;
  Result<MtxReadReport> read = mtx.Read(path.toStdString());
  if (!read) {
    ui::ShowError(kTitle, "The matrix " + path.toStdString() + " cannot be opened: " + read.error().message, this);
    return false;
  }
  if (read->oldFormat) {
    ui::ShowMessage({std::string(kMtxOldVersionTitle), std::string(kMtxOldVersionMessage), MessageIcon::kWarning}, this);
  }
  state_ = FromMatrix(mtx);
  state_.fileName = path.toStdString();
  // lowBytes_ has to be set before ShowContent, or the Tamil fields would be shown with the
  // previous file's mapping.
  lowBytes_ = IsLowBytesUnicode(state_.encodingName);
  ShowContent();
  ApplyFont(Shown(state_.fontName));
  modified_ = false;
  setWindowModified(false);
  // Read problems come first, followed by the lines from NotKept. For example, 15 problems list
  // the first 12 and end with "... and 3 more".
  std::vector<std::string> problems = read->problems;
  for (std::string& line : NotKept(mtx)) problems.push_back(std::move(line));
  if (!problems.empty()) {
    std::string text = "Not everything in " + path.toStdString() + " could be read as a matrix:\n";
    for (size_t i = 0; i < problems.size() && i < static_cast<size_t>(kMaxShownProblems); ++i) text += "\n" + problems[i];
    if (problems.size() > static_cast<size_t>(kMaxShownProblems)) {
      text += "\n... and " + std::to_string(problems.size() - kMaxShownProblems) + " more";
    }
    ui::ShowMessage({std::string(kMtxOldVersionTitle), text, MessageIcon::kWarning}, this);
  }
  return true;
}

// A file name that still contains "Untitled" goes to Save As; any other name is saved in place.
// Returns whether the file was written.
bool TMatrixForm::MatrixSaveClick() {
  Collect();
  if (state_.fileName.find("Untitled") != std::string::npos) return SaveMatrixAs1Click();
  return SaveTo(state_.fileName);
}

bool TMatrixForm::SaveMatrixAs1Click() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return false;
  MTXFileName_->setText(path);
  return SaveTo(path.toStdString());
}

// Pending list edits reach the grid first, then the widgets are collected. ToMatrix can change
// state_, which is why the grids are shown again before writing. A failed write leaves modified_
// set.
bool TMatrixForm::SaveTo(const std::string& path) {
  CollectListsIfEdited();
  Collect();
  state_.fileName = path;
  const MTX mtx = ToMatrix(state_);
  ShowGrids();  // row sri now shows the undefined tag
  const Status written = mtx.Write(path);
  if (!written) {
    ui::ShowError(kTitle, SaveErrorText(written.error().message) + "\n\nThe file was not changed.", this);
    return false;
  }
  modified_ = false;
  setWindowModified(false);
  statusBar()->showMessage("Saved " + QString::fromStdString(path), 5000);
  return true;
}

void TMatrixForm::MatrixExitClick() { close(); }

void TMatrixForm::closeEvent(QCloseEvent* event) {
  // Closing would lose the changes; the same question as New and Open.
  if (AskToSave()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMatrixForm::Contents1Click() {
  // When MTX_HOME is set, it overrides home_ as the folder searched for the help page.
  const char* mtxHome = std::getenv("MTX_HOME");
  const std::filesystem::path help = std::filesystem::path(mtxHome ? mtxHome : home_.string()) / "matrixpad.htm";
  if (!std::filesystem::exists(help)) {
    ui::ShowMessage({kTitle, "The help pages of the matrix editor are not installed (" + help.string() + ")."}, this);
    return;
  }
  const Status opened = ui::CurrentDesktop().open(help.string());
  if (!opened) ui::ShowError(kTitle, opened.error().message, this);
}

void TMatrixForm::About1Click() {
  ui::ShowMessage({"Quorel Matrix Editor - Second Edition",
                   "For Quorel Version 8.0.1a and later.\n\nWrites and edits the encoding matrices (.mtx) "
                   "that the converters and mailers of Tavel read."},
                  this);
}

// The lists fill the grid, the grid is shown, and then the lists are rebuilt from the grid. The
// lists therefore show what the grid actually holds, and ShowLists clears listsEdited_.
void TMatrixForm::VowelsConsosListExit() {
  Collect();
  ListsToGrid(state_);
  ShowGrids();
  GridToLists(state_);
  ShowLists();
}

void TMatrixForm::TamilMatrixExit() {
  Collect();
  GridToLists(state_);
  ShowLists();
}

// The form counts as modified only when completing against folder_ changed the typed name.
void TMatrixForm::MTXFileNameExit() {
  const std::string completed = CompleteFileName(MTXFileName_->text().toStdString(), folder_);
  if (QString::fromStdString(completed) != MTXFileName_->text()) {
    MTXFileName_->setText(QString::fromStdString(completed));
    FormModified();
  }
}

void TMatrixForm::defMeysClick() {
  Relabel();
  // The consonant lists now stand for the other column; showing the old one would write
  // it into the wrong letters when the list is left.
  TamilMatrixExit();
}

void TMatrixForm::fontButtonClick() {
  if (std::optional<QString> family = chooseFont()) {
    ApplyFont(*family);
    FormModified();
  }
}

// Collect runs first so the fallback reads the current encoding name. A 10 pt application font
// becomes 12 pt. pointSizeF is -1 for a pixel-sized font, so that case is skipped.
void TMatrixForm::ApplyFont(const QString& family) {
  Collect();
  QFont font = QApplication::font();
  // Tamil glyphs carry more detail than Latin ones of the same size.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.2);
  QString message;
  // The requested family is used only if it is installed. Otherwise the suite family for the
  // encoding is used if installed, and failing that the application family stays.
  const bool installed = !family.isEmpty() && QFontDatabase::hasFamily(family);
  if (installed) {
    font.setFamily(family);
  } else {
    const QString suite = SuiteFamilyFor(state_.encodingName);
    const QString shownIn = !suite.isEmpty() && QFontDatabase::hasFamily(suite) ? suite : QString();
    if (!shownIn.isEmpty()) font.setFamily(shownIn);
    const QString fallback = !shownIn.isEmpty() ? "\"" + shownIn + "\""
                             : lowBytes_        ? QString("the desktop's Tamil font")
                                                : QString("the desktop's font");
    if (!family.isEmpty()) {
      message = QString("The font \"%1\" is not installed; the Tamil text is shown in %2.").arg(family, fallback);
    } else if (state_.encodingName != "New_Encoding") {
      message = QString("The matrix names no font; the Tamil text is shown in %1.").arg(fallback);
    }
  }
  tamilFont_ = font;
  // fontName keeps the requested family even when it is not installed, so saving does not lose the
  // name.
  state_.fontName = Bytes(family);
  fontButton_->setText(family.isEmpty() ? QString(kNoFont) : family);
  for (QWidget* w : std::initializer_list<QWidget*>{separator_, trySample_, tryBack_}) w->setFont(font);
  for (QLineEdit* w : lists_) w->setFont(font);
  for (QLineEdit* w : modifiers_) w->setFont(font);
  for (QTableWidget* grid : {ReplaceMatrix_, TamilMatrix_}) {
    grid->setFont(font);
    // Headers keep the application font, since the headings are Latin-1 text rather than matrix
    // bytes.
    grid->horizontalHeader()->setFont(QApplication::font());
    grid->verticalHeader()->setFont(QApplication::font());
  }
  if (message.isEmpty()) {
    statusBar()->clearMessage();
  } else {
    statusBar()->showMessage(message);
  }
}

void TMatrixForm::ExpandModifiers() {
  CollectListsIfEdited();
  Collect();
  bool overwrite = false;
  // Only the first conflicting cell is shown. Cancel stops, Yes overwrites, and No expands without
  // overwriting existing entries.
  if (std::optional<CellPosition> conflict = FirstExpansionConflict(state_)) {
    const MessageAnswer answer = ui::ShowMessage(
        {TamilShown(state_.cell(*conflict)).toStdString(),
         "There are enteries in cells we are trying to fill. Do you want to overwite existing entries ?",
         MessageIcon::kQuestion, MessageButtons::kYesNoCancel},
        this);
    if (answer == MessageAnswer::kCancel) return;
    overwrite = answer == MessageAnswer::kYes;
  }
  Expand(state_, overwrite);
  ShowGrids();
  GridToLists(state_);
  ShowLists();
  FormModified();
  ShowPage(kMatrixPage);
}

void TMatrixForm::clearButtonClick() {
  bool any = false;
  for (QLineEdit* field : modifiers_) {
    // any is computed before clear() so the form is marked modified only when some field had text.
    any = any || !field->text().isEmpty();
    field->clear();
  }
  if (any) FormModified();
}

const MTX* TMatrixForm::UnicodeMatrix() {
  // The matrix is cached after the first successful read. A failed read is not cached, so it is
  // tried again on the next call.
  if (!unicode_) {
    MTX mtx;
    if (!mtx.Read(home_ / "Unicode_s.mtx")) return nullptr;
    unicode_ = std::move(mtx);
  }
  return &*unicode_;
}

void TMatrixForm::TryClick() {
  CollectListsIfEdited();
  const MTX* unicode = UnicodeMatrix();
  if (unicode == nullptr) {
    tryVerdict_->setText("No Unicode matrix in " + QString::fromStdString(home_.string()));
    return;
  }
  // Works on a copy, so any change ToMatrix makes never reaches state_ or the grid.
  MatrixFormState copy = content();
  const TryResult tried = TryLine(ToMatrix(copy), *unicode, TamilBytes(trySample_->text()));
  tryUnicode_->setText(QString::fromStdString(tried.unicodeUtf8));
  tryBack_->setText(TamilShown(tried.back));
  // The verdict compares the sample with the text that came back, and the Unicode field shows the
  // result in between.
  tryVerdict_->setText(tried.same ? "the same text" : "differs from the sample");
}

void TMatrixForm::CheckClick() {
  CollectListsIfEdited();
  QStringList lines;
  // content() collects the widgets first, so the check sees unsaved edits as well.
  for (const std::string& line : CheckLines(CheckMatrix(content()))) lines << QString::fromStdString(line);
  checkResults_->setPlainText(lines.join('\n'));
}

}  // namespace tavel::matrixpad
