// What the windows ask of the desktop: opening a document or address, starting a
// program. Tests put recorders in place so that nothing is started.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::ui {

struct Desktop {
  std::function<Status(std::string_view target)> open;
  std::function<Status(const std::filesystem::path& program, const std::vector<std::string>& arguments)> start;
};

// The desktop in use: the platform's opener and program start unless replaced.
const Desktop& CurrentDesktop();

class ScopedDesktop {
 public:
  explicit ScopedDesktop(Desktop desktop);
  ~ScopedDesktop();
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;

 private:
  Desktop previous_;
};

}  // namespace tavel::ui
