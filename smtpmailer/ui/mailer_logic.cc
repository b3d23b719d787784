#include "smtpmailer/ui/mailer_logic.h"

#include "tavel/text.h"

namespace tavel::smtpmailer {

SendCheck CheckSend(std::string_view to, const SenderSettings& sender) {
  if (TrimBlanks(to).empty()) return SendCheck::NoRecipient;
  if (!sender.valid()) return SendCheck::SenderInvalid;
  return SendCheck::Go;
}

EventReaction MailerLogic::OnEvent(const SmtpEvent& event, AfterSending afterSending) {
  if (!sending_) return {};
  EventReaction reaction = ReactionFor(event, afterSending);
  if (!reaction.status.empty()) ShowStatus(reaction.status);
  if (reaction.unlockTo) toReadOnly_ = false;
  if (reaction.finished) sending_ = false;
  return reaction;
}

}  // namespace tavel::smtpmailer
