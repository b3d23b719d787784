#include "smtpmailer/core/subject_conversion.h"

#include "tavel/files.h"

namespace tavel::smtpmailer {

std::filesystem::path SubjectWorkFile(const std::filesystem::path& temp_folder) {
  return temp_folder / kSubjectWorkFileName;
}

SubjectConversion ConvertSubject(ControlPanel& panel, const std::filesystem::path& work_file,
                                 std::string_view subject, uint32_t encoding) {
  SubjectConversion result{std::string(subject), false, {}};
  if (!panel.Present()) {
    result.message = kPanelNotRunningMessage;
    return result;
  }
  // Written by rename, so a link planted under the fixed name in a shared temporary
  // folder is replaced rather than followed.
  if (Status written = WriteFileAtomically(work_file, subject); !written) {
    result.message = written.error().message;
    return result;
  }
  if (!panel.RomaniseWorkFile(encoding)) {
    // The panel went away or timed out: what is in the file may be half written.
    result.message = kPanelNotRunningMessage;
    return result;
  }
  Result<std::string> text = ReadWholeFile(work_file);
  if (!text) {
    result.message = text.error().message;
    return result;
  }
  result.subject = std::move(text.value());
  result.converted = true;
  return result;
}

}  // namespace tavel::smtpmailer
