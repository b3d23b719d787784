/*
 * Builds the clip art window: a name list filled from ClipBrowser, a PictureView that draws the
 * chosen metafile through its SVG form, and a row of buttons backed by keyboard shortcuts. Start
 * must run before the list is usable, because it sets CLIPART_HOME, points the browser at the
 * chosen catalogue and fills the English names. Moving the list's current row reads that picture
 * from the browser into the view. Copy, Enter or a double click then puts the view's metafile, SVG
 * and rendered image on the clipboard. The language button asks the browser for the other list and
 * redraws it in place, keeping the selected row.
 */
#include "clipart/ui/clip_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "clipart/wmf/metafile_svg.h"
#include "engine/charset.h"
#include "ui/build_version.h"
#include "ui/core/tamil_text.h"
#include "ui/core/version_texts.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::clipart {
namespace fs = std::filesystem;

namespace {

constexpr char kProductName[] = "Quorel Clip Art";
constexpr int kListPixels = 17;
constexpr int kListWidth = 194;

QString Unicode(std::string_view tavelBytes) { return QString::fromStdString(ui::Caption(tavelBytes)); }

// The hint serves as both tooltip and status-bar tip, and the parent widget takes ownership of the
// button.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromLatin1(hint));
  button->setStatusTip(QString::fromLatin1(hint));
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  return button;
}

}  // namespace

std::string TForm1::AboutMessage() {
  const ui::VersionNumbers v = ui::BuildVersion();
  char version[64];
  // "Version " is 8 characters, four ints take at most 11 each and there are three dots, so at
  // most 55 characters plus the terminator fit in 64.
  std::snprintf(version, sizeof version, "Version %d.%d.%d.%d", v.major, v.minor, v.patch, v.build);
  // The macros are string literals joined to their neighbours at compile time, so the contact
  // lines end the message.
  return std::string(kProductName) + "\n" + version +
         "\n\nThe program and its catalogue are part of the Tavel suite, free software. The pictures "
         "come from the Open Clip Art Library and are in the public domain."
         "\n\n" TAVEL_MAKER_SITE "\n" TAVEL_MAKER_MAIL;
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 160);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // With Base as the auto-filled background, the area around a centred picture shows the palette's
  // base colour.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

PictureView::~PictureView() = default;

// Clear runs first, so any failure leaves the view empty (hasPicture false) rather than showing
// the previous picture. The members are set only after both checks pass.
bool PictureView::SetMetafile(std::string metafile, std::string* why) {
  Clear();
  Result<std::string> svg = MetafileToSvg(metafile);
  if (!svg) {
    if (why) *why = svg.error().message;
    return false;
  }
  auto renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(*svg));
  // A renderer with an empty default size is refused, which also keeps Render's division by the
  // longer side away from zero.
  if (!renderer->isValid() || renderer->defaultSize().isEmpty()) {
    if (why) *why = "the picture cannot be drawn";
    return false;
  }
  metafile_ = std::move(metafile);
  // The SVG bytes are kept alongside the renderer because PictureMimeData puts them on the
  // clipboard unchanged.
  svg_ = QByteArray::fromStdString(*svg);
  renderer_ = std::move(renderer);
  update();
  return true;
}

void PictureView::Clear() {
  renderer_.reset();
  metafile_.clear();
  svg_.clear();
  update();
}

QSize PictureView::pictureSize() const { return renderer_ ? renderer_->defaultSize() : QSize(); }

QSize PictureView::drawnSize() const {
  if (!renderer_) return {};
  const QSize picture = pictureSize();
  const QSize area = contentsRect().size();
  // The fitted size comes from FitPicture, given the picture's own size and the widget's area
  // inside its margins.
  const PictureSize fitted = FitPicture({picture.width(), picture.height()}, {area.width(), area.height()});
  return {fitted.width, fitted.height};
}

QImage PictureView::Render(int minimumSide) const {
  if (!renderer_) return {};
  QSize size = pictureSize();
  const int longer = std::max(size.width(), size.height());
  // Pictures are only ever enlarged. A 200x100 picture with minimumSide 512 is scaled by 2.56 to
  // 512x256; a 600x300 picture keeps its size.
  if (longer < minimumSide) size = size * (static_cast<double>(minimumSide) / longer);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // The image is filled transparent first, so whatever the SVG leaves undrawn stays clear in the
  // copied image.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer_->render(&painter);
  return image;
}

void PictureView::paintEvent(QPaintEvent*) {
  if (!renderer_) return;
  const QSize drawn = drawnSize();
  const QRect area = contentsRect();
  // Centring works like this: a 400x300 area at (0,0) with a 300x300 drawing gives a target at x
  // 50, y 0.
  const QRect target(area.x() + (area.width() - drawn.width()) / 2, area.y() + (area.height() - drawn.height()) / 2,
                     drawn.width(), drawn.height());
  QPainter painter(this);
  renderer_->render(&painter, target);
}

// The new QMimeData goes to QClipboard::setMimeData, which takes ownership of it. Render(512)
// makes the offered image at least 512 pixels on its longer side.
QMimeData* PictureMimeData(const PictureView& view) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kMetafileMimeType), QByteArray::fromStdString(view.metafile()));
  data->setData(QString::fromLatin1(kSvgMimeType), view.svg());
  // Qt offers the image as PNG and as its other picture types.
  data->setImageData(view.Render(512));
  return data;
}

TForm1::TForm1(CatalogueFolders folders, QWidget* parent) : QMainWindow(parent), folders_(std::move(folders)) {
  setObjectName("TForm1");
  setWindowTitle(QString::fromLatin1(kApplicationTitle));

  auto* central = new QWidget(this);
  langButton_ = Button(central, "LangButton", kEnglishCaption.data(), "Switch names between Tamil and English");
  list_ = new QListWidget(central);
  list_->setObjectName("ListBox1");
  // The names are 8-bit Tamil bytes, so the list uses the font for that encoding rather than a
  // Unicode one.
  QFont listFont = ui::FontForEncoding(engine::kTavel);
  listFont.setPixelSize(kListPixels);
  listFont.setBold(true);
  list_->setFont(listFont);
  list_->setUniformItemSizes(true);
  // Names are stored with trailing blanks; the list is made wide enough for the names
  // themselves, and an elided line would end in a Tamil glyph (the ellipsis's byte).
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMinimumWidth(kListWidth);
  list_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  image_ = new PictureView(central);
  image_->setObjectName("Image1");

  auto* copyButton = Button(central, "CopyButton", "Copy ", "Copy Image to Clipboard");
  auto* helpButton = Button(central, "HelpButton", "Help", "Help on Quorel Clip Art");
  auto* aboutButton = Button(central, "AboutButton", "About", "About Quorel Clip Art");
  auto* quitButton = Button(central, "QuitButton", "Quit", "Quit Quorel Clip Art");

  auto* names = new QVBoxLayout;
  names->addWidget(langButton_);
  names->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {copyButton, helpButton, aboutButton, quitButton}) buttons->addWidget(b);
  auto* picture = new QVBoxLayout;
  picture->addWidget(image_, 1);
  picture->addLayout(buttons);
  auto* layout = new QHBoxLayout(central);
  layout->addLayout(names);
  layout->addLayout(picture, 1);
  setCentralWidget(central);
  // Calling statusBar() creates the status bar now, so the copy and error messages have a place
  // from the first picture on.
  statusBar();
  setTabOrder(langButton_, list_);
  setTabOrder(list_, copyButton);
  setTabOrder(copyButton, helpButton);
  setTabOrder(helpButton, aboutButton);
  setTabOrder(aboutButton, quitButton);

  // The keyboard reaches every line: moving the selection shows, Enter copies. Not
  // itemActivated: desktops that activate on a single click would copy on every click.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { CopyButtonClick(); });
  // Both Return and keypad Enter copy. WidgetShortcut limits them to the moments when the list has
  // focus, so Enter on a focused button keeps its own meaning.
  for (QKeySequence enter : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* action = new QAction(list_);
    action->setShortcut(enter);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, &TForm1::CopyButtonClick);
    list_->addAction(action);
  }
  connect(langButton_, &QPushButton::clicked, this, &TForm1::LangButtonClick);
  connect(copyButton, &QPushButton::clicked, this, &TForm1::CopyButtonClick);
  connect(helpButton, &QPushButton::clicked, this, &TForm1::HelpButtonClick);
  connect(aboutButton, &QPushButton::clicked, this, &TForm1::AboutButtonClick);
  connect(quitButton, &QPushButton::clicked, this, &TForm1::QuitButtonClick);
  // These shortcuts are window-wide and use the platform's standard sequences for copy, help and
  // quit.
  const std::pair<QKeySequence, void (TForm1::*)()> keys[] = {
      {QKeySequence::Copy, &TForm1::CopyButtonClick},
      {QKeySequence::HelpContents, &TForm1::HelpButtonClick},
      {QKeySequence::Quit, &TForm1::QuitButtonClick},
  };
  for (const auto& [key, handler] : keys) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
  }
  // The list starts with focus, so arrow keys, End and Enter act on it without a click first.
  list_->setFocus();
  resize(860, 600);
}

bool TForm1::Start() {
  // CLIPART_HOME is set to the program folder; HelpButtonClick reads it back to find the help
  // file, so help works only after Start has run.
  qputenv("CLIPART_HOME", QFile::encodeName(QString::fromStdString(folders_.programFolder.string())));
  const CataloguePlace place = ChooseCatalogue(folders_);
  browser_.SetCatalogPath(place.catalogPath);
  // Cancel ends the program through a false return. A failed copy is only reported, and the list
  // is still filled from the chosen catalogue path.
  if (place.askToCopy) {
    const ui::MessageAnswer answer = ui::ShowMessage(
        {kProductName, std::string(kCopyQuestion), ui::MessageIcon::kQuestion, ui::MessageButtons::kOkCancel}, this);
    if (answer != ui::MessageAnswer::kOk) return false;
    if (Status copied = CopyCatalogue(folders_); !copied) {
      ui::ShowError(kProductName, copied.error().message, this);
    }
  }
  FillList(false);
  return true;
}

void TForm1::ErrorOpeningList() {
  ui::ShowMessage({browser_.catalogPath().string(), "Error Opening List", ui::MessageIcon::kError}, this);
}

// The old row is remembered so the same picture stays selected in the other language. Signals are
// blocked while the list is rebuilt, so clearing and refilling fire no currentRowChanged, and the
// picture is not reloaded.
void TForm1::ShowNames(const std::vector<std::string>& names) {
  const int current = list_->currentRow();
  {
    const QSignalBlocker quiet(list_);
    list_->clear();
    int widest = 0;
    const QFontMetrics metrics(list_->font());
    for (const std::string& name : names) {
      const QString line = ui::EightBitToQString(name);
      list_->addItem(line);
      widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    }
    // Long names are never cut: the list only grows, so switching language does not jump.
    const int needed = widest + 2 * list_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    list_->setMinimumWidth(std::max(list_->minimumWidth(), needed));
    list_->setMaximumWidth(list_->minimumWidth());
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
  }
  // The button caption is read after the names are shown, so it matches the language the browser
  // now holds.
  langButton_->setText(Unicode(browser_.LanguageCaption()));
}

void TForm1::FillList(bool tamil) {
  Result<std::vector<std::string>> names = browser_.Names(tamil);
  if (!names) {
    ErrorOpeningList();
    return;
  }
  ShowNames(*names);
}

// The result is nested. An outer failure means the catalogue could not be read: the view is
// cleared and an error dialog appears. An inner failure concerns just this picture and goes to the
// status bar, as does a metafile that cannot be drawn.
void TForm1::ListBox1Click() {
  const int line = list_->currentRow();
  if (line < 0) return;
  Result<Result<std::string>> read = browser_.Picture(static_cast<size_t>(line));
  if (!read) {
    image_->Clear();
    ErrorOpeningList();
    return;
  }
  Result<std::string>& picture = *read;
  std::string why;
  if (!picture) {
    image_->Clear();
    why = picture.error().message;
  } else if (image_->SetMetafile(std::move(*picture), &why)) {
    statusBar()->clearMessage();
    return;
  }
  statusBar()->showMessage(QString::fromStdString("The picture cannot be shown: " + why));
}

void TForm1::CopyButtonClick() {
  // hasPicture is false after a failed load too, so a line whose picture could not be shown also
  // gets the message.
  if (!image_->hasPicture()) {
    ui::ShowMessage({kApplicationTitle, "No Image to Copy"}, this);
    return;
  }
  QGuiApplication::clipboard()->setMimeData(PictureMimeData(*image_));
  statusBar()->showMessage("Image Copied to Clipboard");
}

void TForm1::LangButtonClick() {
  Result<std::vector<std::string>> names = browser_.SwitchLanguage();
  if (!names) {
    ErrorOpeningList();
    return;
  }
  ShowNames(*names);
}

void TForm1::HelpButtonClick() {
  // If CLIPART_HOME is unset, the path is just the help file's name, relative to the working
  // directory. Errors from exists count as a missing file and never throw.
  const QByteArray home = qgetenv("CLIPART_HOME");
  const fs::path help = fs::path(QFile::decodeName(home).toStdString()) / kHelpFile;
  std::error_code error;
  if (!fs::exists(help, error)) {
    ui::ShowMessage({kApplicationTitle, "The file " + help.string() + " cannot be found", ui::MessageIcon::kError},
                    this);
    return;
  }
  if (Status opened = ui::CurrentDesktop().open(help.string()); !opened) {
    ui::ShowError(kApplicationTitle, opened.error().message, this);
  }
}

void TForm1::AboutButtonClick() { ui::ShowMessage({kApplicationTitle, AboutMessage()}, this); }

void TForm1::QuitButtonClick() { close(); }

TForm1* TForm1::Sample(const fs::path& programFolder, bool tamil, std::string_view english) {
  auto* form = new TForm1({programFolder, programFolder, true});
  form->Start();
  int line = 0;
  if (Result<std::vector<std::string>> names = form->browser_.Names(false)) {
    for (size_t i = 0; i < names->size(); ++i) {
      if ((*names)[i].starts_with(english)) {
        line = static_cast<int>(i);
        break;
      }
    }
  }
  if (tamil) form->LangButtonClick();
  form->list_->setCurrentRow(line);
  form->list_->scrollToItem(form->list_->currentItem(), QAbstractItemView::PositionAtCenter);
  return form;
}

}  // namespace tavel::clipart
