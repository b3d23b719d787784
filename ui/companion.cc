/*
 * Builds a companion program's path next to the running executable and starts it through the
 * current desktop. A missing file or a failed start becomes a box for the user.
 */
#include "ui/companion.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ui/build_version.h"
#include "ui/desktop.h"
#include "ui/messages.h"

namespace tavel::ui {

std::filesystem::path CompanionPath(std::string_view program) {
  return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / program;
}

bool StartCompanion(std::string_view program, const std::vector<std::string>& arguments,
                    const std::string& notInstalledTitle, QWidget* parent) {
  const auto path = CompanionPath(program);
  const QFileInfo file(QString::fromStdString(path.string()));
  // A missing path, a folder or a file without execute permission counts as not installed. The
  // download page opens only on Yes, its result is ignored, and false comes back either way.
  if (!file.isFile() || !file.isExecutable()) {
    if (ShowMessage(NotInstalledQuestion(notInstalledTitle, std::string(program)), parent) == MessageAnswer::kYes) {
      (void)CurrentDesktop().open(TAVEL_DOWNLOAD_PAGE);
    }
    return false;
  }
  // The start failure's message is shown after the full path.
  if (auto started = CurrentDesktop().start(path, arguments); !started) {
    ShowError(notInstalledTitle, path.string() + ": " + started.error().message, parent);
    return false;
  }
  return true;
}

}  // namespace tavel::ui
