// The three requests to the station's site, over any form poster (Qt Network in the
// program, a fake in tests). Nothing the user owns changes when a request fails.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tavel/result.h"
#include "webmailer/core/gateway.h"

namespace tavel::webmailer {

class FormPoster {
 public:
  using StatusSink = std::function<void(std::string_view status)>;
  virtual ~FormPoster() = default;
  // POSTs the form as multipart/form-data and answers the reply body, or the client's
  // error text (no connection, unknown host, an error status).
  virtual Result<std::string> Post(const std::string& url, const Form& form, const StatusSink& status) = 0;
};

// Posts a message; the reply is the gateway's answer for the message dialog.
Result<std::string> PostMessage(FormPoster& poster, const GatewayHosts& hosts, const Form& messageForm,
                                const FormPoster::StatusSink& status);

// Fetches the station's contact list and replaces the station list file with it.
Status UpdateStationList(FormPoster& poster, const GatewayHosts& hosts, const ClientIdentification& id,
                         const std::filesystem::path& stationList, const FormPoster::StatusSink& status);

// Asks whether a newer mailer exists; nothing when the mailer is up to date.
Result<std::optional<UpdateNotice>> CheckForUpdate(FormPoster& poster, const GatewayHosts& hosts,
                                                   const ClientIdentification& id,
                                                   const FormPoster::StatusSink& status);

}  // namespace tavel::webmailer
