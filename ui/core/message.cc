/*
 * Builds the shared question for a missing companion program, naming the compiled-in download
 * page; being Yes/No, Escape answers No.
 */
#include "ui/core/message.h"

#include "ui/build_version.h"

namespace tavel::ui {

MessageRequest NotInstalledQuestion(const std::string& title, const std::string& program) {
  return {title,
          program + " is not installed.\n\nIt can be downloaded from " TAVEL_DOWNLOAD_PAGE
                    "\n\nDo you want to visit the download page now?",
          MessageIcon::kInformation, MessageButtons::kYesNo};
}

}  // namespace tavel::ui
