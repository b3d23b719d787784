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
  if (event.kind == SmtpEventKind::Failure && event.text == kSendCancelled) {
    // The user asked for it: said on the status bar, not in a failure box.
    reaction.box.clear();
    reaction.status = kSendCancelled;
  }
  if (!reaction.status.empty()) ShowStatus(reaction.status);
  if (reaction.unlockTo) toReadOnly_ = false;
  if (reaction.finished) sending_ = false;
  return reaction;
}

}  // namespace tavel::smtpmailer
