/*
 * Shows a paragraph's first-line, left and right indents as three draggable triangles over a ruler
 * line with half-inch ticks. ShowIndents stores indents and places markers through PlaceMarkers;
 * the event filter turns mouse presses, moves and releases on a marker into a drag. On release,
 * Drop converts the marker's pixel position back into indents with the core Drop functions and
 * emits indentsDropped. Drag replays that same sequence without a mouse.
 */
#include "editor/ui/ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace tavel::editor {
namespace {

constexpr int kMarkerWidth = 11;
constexpr int kMarkerHeight = 8;
constexpr int kTabPixels = 48;  // ticks every half inch of the page

// A small triangle pointing at the ruler's edge where the marker sits.
class MarkerWidget : public QWidget {
 public:
  MarkerWidget(bool pointsDown, QWidget* parent) : QWidget(parent), pointsDown_(pointsDown) {
    setFixedSize(kMarkerWidth, kMarkerHeight);
    setCursor(Qt::SizeHorCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Button));
    const int w = width() - 1;
    const int h = height() - 1;
    // Using width-1 and height-1 keeps the outline inside the widget; the down triangle has its
    // flat edge at the top.
    QPolygon triangle = pointsDown_ ? QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w / 2, h)})
                                    : QPolygon({QPoint(w / 2, 0), QPoint(w, h), QPoint(0, h)});
    painter.drawPolygon(triangle);
  }

 private:
  bool pointsDown_;
};

}  // namespace

TRuler::TRuler(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ruler"));
  static constexpr const char* kNames[] = {"FirstInd", "LeftInd", "RightInd"};
  for (int i = 0; i < 3; ++i) {
    // Only the first-line marker points down; it sits on the top edge, the other two on the
    // bottom.
    markers_[i] = new MarkerWidget(i == kFirst, this);
    markers_[i]->setObjectName(QString::fromLatin1(kNames[i]));
    markers_[i]->installEventFilter(this);
  }
  rulerLine_ = new QWidget(this);
  rulerLine_->setObjectName(QStringLiteral("RulerLine"));
  rulerLine_->setAutoFillBackground(true);
  rulerLine_->setBackgroundRole(QPalette::Mid);
  setToolTip(tr("Drag the markers to set the paragraph's first line, left and right indents"));
}

// With kMarkerHeight 8, the height is 16 plus half a text line plus 4.
QSize TRuler::sizeHint() const { return {400, kMarkerHeight * 2 + fontMetrics().height() / 2 + 4}; }

void TRuler::ShowIndents(const Indents& indents) {
  indents_ = indents;
  // A drag in progress is not snapped back to the stored indents; they are placed on the next call
  // after Drop.
  if (!dragging_) Place();
}

void TRuler::Place() {
  const MarkerPositions at = PlaceMarkers(indents_, width());
  markers_[kFirst]->move(at.first, 0);
  markers_[kLeft]->move(at.left, height() - kMarkerHeight);
  markers_[kRight]->move(at.right, height() - kMarkerHeight);
  rulerLine_->setGeometry(4, height() / 2, width() - 8, 1);
}

void TRuler::resizeEvent(QResizeEvent*) { Place(); }

void TRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  const int mid = height() / 2;
  // Ticks start 54 px in and stop 6 px short of the right edge; a 400 px ruler gets eight, at 54
  // to 390.
  for (int x = 6 + kTabPixels; x < width() - 6; x += kTabPixels) painter.drawLine(x, mid - 3, x, mid + 3);
}

bool TRuler::eventFilter(QObject* watched, QEvent* event) {
  int which = -1;
  for (int i = 0; i < 3; ++i) {
    if (watched == markers_[i]) which = i;
  }
  if (which < 0) return QWidget::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      dragOffset_ = markers_[which]->width() / 2;
      dragging_ = true;
      MoveMarker(which, static_cast<int>(mouse->position().x()));
      // Press, move and release are consumed so the marker itself never handles them.
      return true;
    case QEvent::MouseMove:
      if (dragging_) MoveMarker(which, static_cast<int>(mouse->position().x()));
      return true;
    case QEvent::MouseButtonRelease:
      if (dragging_) Drop(which);
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TRuler::MoveMarker(int which, int mouseX) {
  QWidget* m = markers_[which];
  // The mouse x is in the marker's own coordinates; with the marker at 100, offset 5 and mouse at
  // 8, it moves to 103, centring it under the cursor.
  m->move(mouseX + m->x() - dragOffset_, m->y());
}

void TRuler::Drop(int which) {
  // Cleared before emitting, so a receiver calling ShowIndents repositions the markers.
  dragging_ = false;
  switch (which) {
    case kFirst:
      indents_ = DropFirstIndent(indents_, {markers_[kFirst]->x(), markers_[kLeft]->x(), 0}, dragOffset_);
      break;
    case kLeft:
      indents_ = DropLeftIndent(indents_, markers_[kLeft]->x(), dragOffset_);
      break;
    default:
      indents_ = DropRightIndent(indents_, markers_[kRight]->x(), dragOffset_, width());
      break;
  }
  emit indentsDropped(indents_);
}

void TRuler::Drag(Marker which, int grabX, int dropX) {
  QWidget* m = markers_[which];
  dragOffset_ = m->width() / 2;
  dragging_ = true;
  MoveMarker(which, grabX);
  // dropX is in ruler coordinates and centres the marker on it.
  m->move(dropX - dragOffset_, m->y());
  Drop(which);
}

}  // namespace tavel::editor
