// ".tav" files and command lines come from other programs and users: the readers must take
// any bytes, and whatever they read must make a mail without stray header lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "smtpmailer/core/command_line.h"
#include "smtpmailer/core/outgoing.h"
#include "smtpmailer/core/tav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::smtpmailer;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const OpenedTav opened = ParseTavFile(bytes);
  MailFields fields;
  fields.to = opened.to.value_or("");
  fields.cc = opened.cc.value_or("");
  fields.bcc = opened.bcc.value_or("");
  fields.subject = opened.subject.value_or("");
  fields.body = opened.body.value_or("");
  SenderSettings sender;
  sender.email = "me@example.org";
  sender.copyMe = true;
  const PreparedMail mail = PrepareMail(fields, sender);
  const size_t headerEnd = mail.data.find("\r\n\r\n");
  if (headerEnd == std::string::npos) std::abort();
  // Every header line ends with CR LF and holds no other line break.
  for (size_t i = 0; i < headerEnd; ++i) {
    const char c = mail.data[i];
    if ((c == '\n' && (i == 0 || mail.data[i - 1] != '\r')) ||
        (c == '\r' && mail.data[i + 1] != '\n')) {
      std::abort();
    }
  }
  for (const auto& option : ParseCommandLine(bytes)) (void)option;
  return 0;
}
