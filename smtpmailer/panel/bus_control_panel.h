// The control panel as the mailer reaches it: its window class over the session bus.
#pragma once
#include "smtpmailer/core/subject_conversion.h"

namespace tavel::smtpmailer {

inline constexpr char kControlPanelClass[] = "TTavelSetup";

class BusControlPanel final : public ControlPanel {
 public:
  bool Present() override;
  bool RomaniseWorkFile(uint32_t encoding) override;
};

// The work file in the user's temporary folder.
std::filesystem::path DefaultSubjectWorkFile();

}  // namespace tavel::smtpmailer
