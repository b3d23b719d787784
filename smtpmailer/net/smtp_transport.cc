/*
 * Sends one prepared mail with a libcurl easy handle and turns what libcurl reports into the
 * window's events. SendMail checks the host, the port and the recipients first. It then sets up
 * the handle: ReadChunk streams the message bytes, OnDebug and OnConnected post status texts, and
 * OnProgress polls the cancel function, all through a Context on SendMail's stack. After
 * curl_easy_perform returns, EventForCurlCode picks the final event.
 */
#include "smtpmailer/net/smtp_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace tavel::smtpmailer {
namespace {

// Holds where the next upload byte starts in the caller's message. The string must outlive
// curl_easy_perform.
struct Upload {
  const std::string* data;
  size_t offset = 0;
};

size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const size_t room = size * count;
  const size_t left = upload->data->size() - upload->offset;
  // Once everything is copied this returns 0, which libcurl takes as the end of the message.
  const size_t n = std::min(room, left);
  std::memcpy(buffer, upload->data->data() + upload->offset, n);
  upload->offset += n;
  return n;
}

// Holds pointers to the caller's sink and cancel function, shared by three callbacks. It is valid
// only while SendMail runs.
struct Context {
  const SmtpEventSink* events;
  const std::function<bool()>* cancelled;
};

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* context = static_cast<Context*>(user);
  // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. An empty cancel function
  // never stops the send.
  return *context->cancelled && (*context->cancelled)() ? 1 : 0;
}

void Status(const Context& context, std::string text) {
  if (*context.events) (*context.events)({SmtpEventKind::Status, std::move(text)});
}

// Server replies become status texts, as the window shows them while a send runs. Only
// what the server says is passed on: the client's own lines may carry the login.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN) return 0;
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) Status(*static_cast<Context*>(user), std::move(line));
  return 0;
}

int OnConnected(void* user, char*, char*, int, int) {
  Status(*static_cast<Context*>(user), std::string(kConnectedSending));
  // libcurl calls this once the connection is made and before the request goes out. Returning OK
  // lets the send go on.
  return CURL_PREREQFUNC_OK;
}

// A host that would change the address libcurl is given ("user@host", "host/path") is no
// host name.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
                    c == ':' || c == '[' || c == ']';
    // An "@" or "/" fails here, so "user@host" and "host/path" are refused before any URL is
    // built.
    if (!ok) return false;
  }
  return true;
}

void GlobalInit() {
  static std::once_flag once;
  // call_once runs libcurl's global setup once, even when two sends start at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SmtpEventKind EventForCurlCode(int code) {
  switch (code) {
    case CURLE_OK:
      return SmtpEventKind::Success;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_URL_MALFORMAT:
      return SmtpEventKind::InvalidHost;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return SmtpEventKind::ConnectionFailed;
    case CURLE_GOT_NOTHING:
      // The server closed the connection before the exchange could start.
      return SmtpEventKind::ConnectionRequired;
    default:
      // Every other code, including a refused login and a cancelled send, is a plain failure.
      return SmtpEventKind::Failure;
  }
}

void SendMail(const SmtpServer& server, const PreparedMail& mail, const SmtpEventSink& events) {
  auto finish = [&events](SmtpEventKind kind, std::string text) {
    if (events) events({kind, std::move(text)});
  };
  // These checks come before libcurl is touched. An empty host means the local machine, and port 0
  // ends the send at once with InvalidHost.
  const std::string host = server.host.empty() ? std::string(kDefaultSmtpServer) : server.host;
  if (!IsPlainHost(host) || server.port < 1 || server.port > 65535) {
    return finish(SmtpEventKind::InvalidHost, "not a mail server name: " + host);
  }
  if (mail.recipients.empty()) return finish(SmtpEventKind::Failure, "no recipient address");

  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return finish(SmtpEventKind::Failure, "cannot start the mail client");

  // The path of an SMTP address is the name the client greets the server with.
  const std::string url =
      "smtp://" + host + ":" + std::to_string(server.port) + "/" + std::string(kGreetingIdentity);
  // Each address is wrapped in angle brackets. recipientList frees the list when SendMail returns.
  curl_slist* recipients = nullptr;
  for (const auto& address : mail.recipients) {
    recipients = curl_slist_append(recipients, ("<" + address + ">").c_str());
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientList(recipients, curl_slist_free_all);
  const std::string from = "<" + mail.from + ">";
  Upload upload{&mail.data};
  Context context{&events, &server.cancelled};
  char errorText[CURL_ERROR_SIZE] = {};

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Restricting libcurl to smtp keeps the built URL from reaching any other protocol.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipientList.get());
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadChunk);
  curl_easy_setopt(h, CURLOPT_READDATA, &upload);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.data.size()));
  // With this set, timeouts work without signals, which matters when the send runs off the main
  // thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, server.connectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, server.timeoutSeconds);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // feeds OnDebug; nothing is printed
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &context);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &context);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
  if (!server.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, server.caFile.c_str());
  if (server.user.empty()) {
    // The send uses STARTTLS when the server offers it, and otherwise goes unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  } else {
    // A password never travels unencrypted: without STARTTLS the send fails.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
  }

  const CURLcode code = curl_easy_perform(h);
  // A cancelled send gets the fixed text. Otherwise the text is libcurl's own detail if it wrote
  // one, else the generic text for the code.
  std::string detail = code == CURLE_ABORTED_BY_CALLBACK ? std::string(kSendCancelled)
                       : errorText[0]                   ? std::string(errorText)
                                                        : std::string(curl_easy_strerror(code));
  // Every path through SendMail ends in exactly one finish call, so the window sees one final
  // event. Success carries no text.
  finish(EventForCurlCode(code), code == CURLE_OK ? std::string() : std::move(detail));
}

}  // namespace tavel::smtpmailer
