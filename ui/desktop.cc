/*
 * Keeps one process-wide Desktop, starting as the platform's opener and starter; ScopedDesktop
 * swaps in another and restores the previous one on destruction.
 */
#include "ui/desktop.h"

#include "platform/shell/shell.h"

namespace tavel::ui {
namespace {

Desktop& Current() {
  static Desktop desktop{platform::OpenWithDesktop, platform::StartProgram};
  return desktop;
}

}  // namespace

const Desktop& CurrentDesktop() { return Current(); }

ScopedDesktop::ScopedDesktop(Desktop desktop) : previous_(Current()) { Current() = std::move(desktop); }

ScopedDesktop::~ScopedDesktop() { Current() = std::move(previous_); }

}  // namespace tavel::ui
