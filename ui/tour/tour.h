// The screenshot tour: every window, page and dialog of the suite with sample Tamil
// content, each rendered to a picture that people look at. A window program adds its
// windows as lines of the table in entries.cc.
#pragma once

#include <QWidget>

#include <functional>
#include <span>

namespace tavel::ui {

class WindowProgram;

struct TourEntry {
  const char* name;         // the picture's file name without ".png"
  const char* description;  // what the picture shows, for the index page
  // Makes the window, filled with its sample content; the tour shows it and deletes it.
  std::function<QWidget*(WindowProgram& program)> open;
};

std::span<const TourEntry> TourEntries();

}  // namespace tavel::ui
