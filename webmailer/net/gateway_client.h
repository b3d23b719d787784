// Posts the web mailer's forms with Qt Network. Blocks until the reply is in, running a
// local event loop so progress can be shown meanwhile; needs a QCoreApplication.
#pragma once

#include <memory>

#include "webmailer/core/gateway_requests.h"

class QNetworkAccessManager;

namespace tavel::webmailer {

class GatewayClient : public FormPoster {
 public:
  GatewayClient();
  ~GatewayClient() override;

  Result<std::string> Post(const std::string& url, const Form& form, const StatusSink& status) override;

 private:
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace tavel::webmailer
