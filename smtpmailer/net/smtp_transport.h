// Sends a prepared mail through libcurl's SMTP client and reports what happens as the
// mailer window's events.
#pragma once

#include <functional>
#include <string>

#include "smtpmailer/core/outgoing.h"

namespace tavel::smtpmailer {

struct SmtpServer {
  std::string host;  // empty: kDefaultSmtpServer
  int port = 25;
  std::string user;      // a login when not empty; the connection must then be encrypted
  std::string password;  // never logged or shown
  std::string caFile;    // certificates to trust instead of the system's; empty: the system's
  long connectTimeoutSeconds = 30;
  long timeoutSeconds = 300;
  // Asked about once a second while the send runs; true ends it with a failure saying so.
  std::function<bool()> cancelled;
};

using SmtpEventSink = std::function<void(const SmtpEvent&)>;

// Connects, greets as "tavelmailer", switches to TLS when the server offers it (and
// insists on it when a login is set), sends, and ends with exactly one of the final events.
// Blocks until done; status events come in between.
void SendMail(const SmtpServer& server, const PreparedMail& mail, const SmtpEventSink& events);

// The final event for a libcurl result code.
SmtpEventKind EventForCurlCode(int code);

}  // namespace tavel::smtpmailer
