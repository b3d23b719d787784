// Romanising the subject before sending: the subject goes through a work file that the
// control panel converts in place. The window only calls ConvertSubject; the panel is
// reached through the ControlPanel interface (the bus form lives in panel/).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavel::smtpmailer {

inline constexpr uint32_t kRomaniseWorkFileCommand = 49012;
inline constexpr char kSubjectWorkFileName[] = "mailer_s";
inline constexpr char kSettingSubjectStatus[] = "Setting subject to 7bit ASCII...";
inline constexpr char kPanelNotRunningMessage[] =
    "Quorel Tavel not running ! Text cannot be converted to your default encoding.";

class ControlPanel {
 public:
  virtual ~ControlPanel() = default;
  virtual bool Present() = 0;
  // Asks the panel to convert the work file in place from `encoding` to romanised text
  // and returns once it has answered. False when no answer came.
  virtual bool RomaniseWorkFile(uint32_t encoding) = 0;
};

struct SubjectConversion {
  std::string subject;   // what is sent and shown in the Subject field from now on
  bool converted = false;
  std::string message;   // for the user when not converted; empty otherwise
};

// The work file in `temp_folder`.
std::filesystem::path SubjectWorkFile(const std::filesystem::path& temp_folder);

// Never loses the subject: on any failure it comes back as typed, with the reason.
SubjectConversion ConvertSubject(ControlPanel& panel, const std::filesystem::path& work_file,
                                 std::string_view subject, uint32_t encoding);

}  // namespace tavel::smtpmailer
