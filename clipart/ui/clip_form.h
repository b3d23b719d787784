// The clip art browser's window: picture names on the left, in English or Tamil, the chosen
// picture on the right, and a button that copies it for other programs. Where the catalogue
// is, what the list holds and how large a picture is drawn are decided in ClipBrowser.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "clipart/core/browser.h"

class QListWidget;
class QMimeData;
class QPushButton;
class QSvgRenderer;

namespace tavel::clipart {

inline constexpr char kApplicationTitle[] = "Quorel Clip Art 8.0.7";
inline constexpr char kHelpFile[] = "cliphelp.htm";

// Image1: a picture drawn from its SVG form, centred, at the size FitPicture gives.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent = nullptr);
  ~PictureView() override;

  // The metafile, drawn through its SVG form; false (and nothing shown) when it cannot be.
  bool SetMetafile(std::string metafile, std::string* why = nullptr);
  void Clear();
  bool hasPicture() const { return renderer_ != nullptr; }
  const std::string& metafile() const { return metafile_; }
  const QByteArray& svg() const { return svg_; }
  // The picture's own size, and the size it is drawn at in the widget now.
  QSize pictureSize() const;
  QSize drawnSize() const;
  // The picture at its own size, enlarged to at least `minimumSide` on its longer side.
  QImage Render(int minimumSide) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string metafile_;
  QByteArray svg_;
  std::unique_ptr<QSvgRenderer> renderer_;
};

// What Copy puts on the clipboard: the metafile, its SVG form and a picture (PNG ...).
inline constexpr char kMetafileMimeType[] = "image/x-wmf";
inline constexpr char kSvgMimeType[] = "image/svg+xml";
QMimeData* PictureMimeData(const PictureView& view);

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(CatalogueFolders folders, QWidget* parent = nullptr);

  // The start: CLIPART_HOME, the catalogue's place (asking to copy it when it has to be
  // read from the user's folder and is not there yet), the English list. False when the
  // user declined the copy: the program ends.
  bool Start();

  // A window on the shipped catalogue showing the picture named `english`, the list in
  // English or Tamil names (for the screenshot tour).
  static TForm1* Sample(const std::filesystem::path& programFolder, bool tamil, std::string_view english);

  // The about message: product, version, ownership notice and contact lines.
  static std::string AboutMessage();

  const ClipBrowser& browser() const { return browser_; }
  PictureView* image() const { return image_; }

  void ListBox1Click();
  void CopyButtonClick();
  void LangButtonClick();
  void HelpButtonClick();
  void AboutButtonClick();
  void QuitButtonClick();

 private:
  void FillList(bool tamil);
  void ShowNames(const std::vector<std::string>& names);
  void ErrorOpeningList();

  CatalogueFolders folders_;
  ClipBrowser browser_;
  QListWidget* list_ = nullptr;
  PictureView* image_ = nullptr;
  QPushButton* langButton_ = nullptr;
};

}  // namespace tavel::clipart
