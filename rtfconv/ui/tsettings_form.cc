/*
 * Builds and runs the converter's settings window: a tab of three default-font fields, each with a
 * font picker, and two fixed-size grids for the substitution tables. FormCreate copies the
 * borrowed ConverterSettings into the controls. FromControls reads the controls back into a new
 * ConverterSettings. btnSaveOptionsClick writes that to the file first and replaces the borrowed
 * settings only when the write succeeds. Text passes between the settings' byte strings and Qt
 * through Latin-1, one byte per character.
 */
#include "rtfconv/ui/tsettings_form.h"

#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/messages.h"

namespace tavel::rtf {
namespace {

// Latin-1 maps each byte 0..255 to the code point of the same value, so bytes shown here come back
// unchanged through ToBytes, apart from trimmed white space.
QString FromBytes(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
// Leading and trailing white space is dropped; characters beyond U+00FF have no Latin-1 byte and
// cannot come back as typed.
std::string ToBytes(const QString& s) { return s.trimmed().toLatin1().toStdString(); }

QTableWidget* MakeTable(const char* name, const QStringList& headings) {
  // Every table has kMaxTableRows rows from the start; the rows past the loaded settings stay
  // empty and are where the user adds entries.
  auto* table = new QTableWidget(static_cast<int>(kMaxTableRows), static_cast<int>(headings.size()));
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(headings);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Rows are one line of the table's font high, plus 8 pixels.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
  // Tab leaves the grid instead of moving from cell to cell.
  table->setTabKeyNavigation(false);
  return table;
}

std::string Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  // Cells that were never filled have no item and read as empty, which FromControls takes as the
  // end of a table.
  return item == nullptr ? std::string() : ToBytes(item->text());
}

void SetCell(QTableWidget* table, int row, int column, const std::string& text) {
  // Each call makes a new item; the table takes it and deletes any item it replaces.
  table->setItem(row, column, new QTableWidgetItem(FromBytes(text)));
}

}  // namespace

TSettingsForm::TSettingsForm(ConverterSettings& settings, std::filesystem::path file, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(&settings), file_(std::move(file)) {
  setObjectName("TSettingsForm");
  setWindowTitle("Converter Settings");

  tabs_ = new QTabWidget;
  // The tour finds this widget as "TabControl1" and picks a tab by index, so the name and the
  // order of the tabs matter.
  tabs_->setObjectName("TabControl1");

  auto* defaults = new QWidget;
  auto* form = new QFormLayout(defaults);
  // Each call adds one label, field and "..." button row; the button's dialog starts from `start`
  // only while the field is empty.
  auto add_font_row = [&](const char* label, const char* field_name, const char* button_name,
                          const QString& start) {
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(field_name));
    auto* pick = new QPushButton("...");
    pick->setObjectName(QString::fromLatin1(button_name));
    pick->setToolTip("Choose a font");
    // The button is as wide as four dots plus 24 pixels of margin.
    pick->setMaximumWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(pick);
    auto* caption = new QLabel(QString::fromLatin1(label));
    // The buddy makes the label's & shortcut move focus to the field.
    caption->setBuddy(field);
    form->addRow(caption, row);
    // The field pointer and the start family are captured by value, so each button keeps its own
    // row.
    connect(pick, &QPushButton::clicked, this, [this, field, start] { PickFont(field, start); });
    return field;
  };
  txtDefTSCuFont_ = add_font_row("Default &TSCu_ font (TSCII 1.7 and Unicode):", "txtDefTSCuFont",
                                 "btnTSCuFontPick", "TSCu_Serenka");
  txtDefTABFont_ = add_font_row("Default T&AB font:", "txtDefTABFont", "btnTABFontPick", "TAB_Serenka");
  txtDefQUOREL6Font_ = add_font_row("Default &Quorel-6 font:", "txtDefQUOREL6Font",
                                    "btnQUOREL6FontPick", "AA_Pomira");
  tabs_->addTab(defaults, "Default Fonts");

  TypeSubTable_ = MakeTable("TypeSubTable", {"Font Name", "Encoding", "Subst. Type"});
  tabs_->addTab(TypeSubTable_, "Typeface Substitution Table");
  FontSubTable_ = MakeTable("FontSubTable", {"Src Font", "Encoding", "TSCu_ Font", "TAB_ Font", "AA_ Font"});
  tabs_->addTab(FontSubTable_, "Font Substitution Table");

  auto* save = new QPushButton("&Save");
  save->setObjectName("btnSaveOptions");
  auto* close = new QPushButton("&Close");
  close->setObjectName("btnCloseOptions");
  connect(save, &QPushButton::clicked, this, [this] { btnSaveOptionsClick(); });
  // Close only hides the window, so unsaved edits stay in the controls until FormCreate fills them
  // again.
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(close);

  status_ = new QStatusBar;
  status_->setObjectName("StatusBar1");
  status_->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  resize(760, 480);
  // The controls are filled at once from the borrowed settings.
  FormCreate();
}

void TSettingsForm::FormCreate() {
  txtDefTSCuFont_->setText(FromBytes(settings_->default_tscu_font));
  txtDefTABFont_->setText(FromBytes(settings_->default_tab_font));
  txtDefQUOREL6Font_->setText(FromBytes(settings_->default_quorel6_font));
  // clearContents drops every item but keeps the rows, so a shorter table leaves no old rows below
  // its end.
  TypeSubTable_->clearContents();
  // Rows beyond kMaxTableRows are not shown, and because FromControls rebuilds the tables from the
  // grid, a save drops them.
  for (size_t r = 0; r < settings_->typefaces.size() && r < kMaxTableRows; ++r) {
    const TypefaceRow& row = settings_->typefaces[r];
    const int i = static_cast<int>(r);
    SetCell(TypeSubTable_, i, 0, row.font_name);
    SetCell(TypeSubTable_, i, 1, row.encoding);
    SetCell(TypeSubTable_, i, 2, row.subst_type);
  }
  FontSubTable_->clearContents();
  for (size_t r = 0; r < settings_->font_substitutions.size() && r < kMaxTableRows; ++r) {
    const FontSubstitutionRow& row = settings_->font_substitutions[r];
    const int i = static_cast<int>(r);
    SetCell(FontSubTable_, i, 0, row.src_font);
    SetCell(FontSubTable_, i, 1, row.encoding);
    SetCell(FontSubTable_, i, 2, row.tscu_font);
    SetCell(FontSubTable_, i, 3, row.tab_font);
    SetCell(FontSubTable_, i, 4, row.aa_font);
  }
  tabs_->setCurrentIndex(0);
  status_->showMessage("Settings file: " + QString::fromStdString(file_.string()));
}

ConverterSettings TSettingsForm::FromControls() const {
  // Any field of ConverterSettings that this form does not set keeps its default here, not the
  // borrowed settings' value.
  ConverterSettings s;
  s.default_tscu_font = ToBytes(txtDefTSCuFont_->text());
  s.default_tab_font = ToBytes(txtDefTABFont_->text());
  s.default_quorel6_font = ToBytes(txtDefQUOREL6Font_->text());
  // Each table ends at its first row without a first column, as the file does.
  for (int r = 0; r < TypeSubTable_->rowCount(); ++r) {
    TypefaceRow row{Cell(TypeSubTable_, r, 0), Cell(TypeSubTable_, r, 1), Cell(TypeSubTable_, r, 2)};
    // A blank first column ends the table even when rows below it are filled: blanking the third
    // of ten rows keeps only the first two.
    if (row.font_name.empty()) break;
    s.typefaces.push_back(std::move(row));
  }
  for (int r = 0; r < FontSubTable_->rowCount(); ++r) {
    FontSubstitutionRow row{Cell(FontSubTable_, r, 0), Cell(FontSubTable_, r, 1), Cell(FontSubTable_, r, 2),
                            Cell(FontSubTable_, r, 3), Cell(FontSubTable_, r, 4)};
    if (row.src_font.empty()) break;
    s.font_substitutions.push_back(std::move(row));
  }
  return s;
}

void TSettingsForm::btnSaveOptionsClick() {
  ConverterSettings edited = FromControls();
  // The file is written before the borrowed settings change, so a failed save leaves the
  // converter's settings and the controls as they were and only shows the error.
  if (auto saved = SaveConverterSettings(file_, edited); !saved) {
    ui::ShowError(windowTitle().toStdString(), saved.error().message, this);
    return;
  }
  *settings_ = std::move(edited);
  status_->showMessage("Settings Saved");
}

void TSettingsForm::PickFont(QLineEdit* field, const QString& start) {
  bool ok = false;
  // An empty field opens the dialog on the row's starting family.
  const QString current = field->text().isEmpty() ? start : field->text();
  const QFont font = QFontDialog::getFont(&ok, QFont(current), this, "Font",
                                          QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
  // Only the family is kept; size and style chosen in the dialog are dropped, and Cancel leaves
  // the field unchanged.
  if (ok) field->setText(font.family());
}

}  // namespace tavel::rtf
