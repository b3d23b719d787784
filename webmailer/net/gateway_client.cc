/*
 * Implements FormPoster with QNetworkAccessManager. Each Post turns the form into a multipart
 * body, sends it with fixed Accept and User-Agent headers, and waits in a local QEventLoop until
 * the reply finishes, reporting progress through the optional status sink. The manager lives as
 * long as the client, so its cookie jar carries across posts.
 */
#include "webmailer/net/gateway_client.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tavel::webmailer {
namespace {

QByteArray Bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

GatewayClient::GatewayClient() : manager_(std::make_unique<QNetworkAccessManager>()) {
  // The gateway is reached directly; the manager's own cookie jar keeps its cookies.
  manager_->setProxy(QNetworkProxy::NoProxy);
}

GatewayClient::~GatewayClient() = default;

Result<std::string> GatewayClient::Post(const std::string& url, const Form& form, const StatusSink& status) {
  // An empty status sink is allowed; the messages are then dropped.
  auto say = [&status](std::string_view text) {
    if (status) status(text);
  };
  const QUrl target(QString::fromStdString(url));
  // A URL without a host is refused before any network work; "gateway/post", for example, has no
  // host.
  if (!target.isValid() || target.host().isEmpty()) return Error{"Invalid address: " + url};

  // Allocated with new because setParent below hands it to the reply, which frees it.
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const FormField& field : form) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + Bytes(field.name) + "\"");
    part.setBody(Bytes(field.value));
    multipart->append(part);
  }
  QNetworkRequest request(target);
  request.setRawHeader("Accept", Bytes(kAcceptHeader));
  request.setHeader(QNetworkRequest::UserAgentHeader, Bytes(kUserAgent));

  const std::string host = target.host().toStdString();
  say("Connecting to " + host + ".");
  QNetworkReply* reply = manager_->post(request, multipart);
  multipart->setParent(reply);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::requestSent, [&] { say("Connected."); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The finished check covers a reply that completed during post; exec would otherwise wait for a
  // signal already sent.
  if (!reply->isFinished()) loop.exec();

  // A placeholder that one of the two branches below always replaces.
  Result<std::string> result = Error{""};
  if (reply->error() != QNetworkReply::NoError) {
    result = Error{reply->errorString().toStdString()};
  } else {
    const QByteArray body = reply->readAll();
    // The explicit size keeps the whole body, zero bytes included.
    result = std::string(body.constData(), static_cast<size_t>(body.size()));
  }
  say("Disconnected.");
  delete reply;  // the loop has ended: no signal of it is pending
  return result;
}

}  // namespace tavel::webmailer
