#include "smtpmailer/panel/bus_control_panel.h"

#include "platform/bus/bus.h"
#include "platform/paths/paths.h"

namespace tavel::smtpmailer {

bool BusControlPanel::Present() { return platform::FindWindow(kControlPanelClass); }

bool BusControlPanel::RomaniseWorkFile(uint32_t encoding) {
  // A command's answer carries no meaning (0 both when handled and when nobody answered),
  // so the panel counts as having answered when it is still there afterwards.
  platform::SendMessage(kControlPanelClass, platform::kCommandMessage, kRomaniseWorkFileCommand,
                        static_cast<int64_t>(encoding));
  return platform::FindWindow(kControlPanelClass);
}

std::filesystem::path DefaultSubjectWorkFile() {
  return SubjectWorkFile(platform::TempFolder());
}

}  // namespace tavel::smtpmailer
