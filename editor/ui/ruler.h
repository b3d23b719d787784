// The ruler above the document: tick marks and three markers for the paragraph's first
// line, left and right indents, dragged with the mouse. The arithmetic is the editor
// core's; the ruler only reports the indents a drop gives.
#pragma once

#include <QWidget>

#include "editor/core/qedit_choices.h"

namespace tavel::editor {

class TRuler : public QWidget {
  Q_OBJECT
 public:
  explicit TRuler(QWidget* parent = nullptr);

  // Places the markers for a paragraph's indents (points).
  void ShowIndents(const Indents& indents);
  const Indents& indents() const { return indents_; }
  QWidget* marker(int which) const { return markers_[which]; }
  enum Marker { kFirst, kLeft, kRight };

  // Drags a marker as the mouse would: grabbed at `grabX` (marker pixels), released with
  // its grab point at ruler position `dropX`.
  void Drag(Marker which, int grabX, int dropX);

  QSize sizeHint() const override;

 signals:
  void indentsDropped(const Indents& indents);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
  void MoveMarker(int which, int mouseX);
  void Drop(int which);

  Indents indents_;
  QWidget* markers_[3] = {};
  QWidget* rulerLine_ = nullptr;
  int dragOffset_ = 0;
  bool dragging_ = false;
};

}  // namespace tavel::editor
