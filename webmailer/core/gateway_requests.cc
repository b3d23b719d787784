/*
 * Sends the mailer's three gateway requests through whichever FormPoster the caller passes, each
 * as one POST to a URL taken from GatewayHosts. The contact-list and update requests send
 * IdentificationForm(id) and turn the reply body into a file or a notice. A failed post returns
 * its error before any reply is used.
 */
#include "webmailer/core/gateway_requests.h"

#include "tavel/files.h"

namespace tavel::webmailer {

Result<std::string> PostMessage(FormPoster& poster, const GatewayHosts& hosts, const Form& messageForm,
                                const FormPoster::StatusSink& status) {
  return poster.Post(hosts.MessageGatewayUrl(), messageForm, status);
}

Status UpdateStationList(FormPoster& poster, const GatewayHosts& hosts, const ClientIdentification& id,
                         const std::filesystem::path& stationList, const FormPoster::StatusSink& status) {
  auto reply = poster.Post(hosts.ContactListUrl(), IdentificationForm(id), status);
  // Returning here, before the write, leaves the existing station list file as it was when the
  // post fails.
  if (!reply) return reply.error();
  return WriteFileAtomically(stationList, StationListText(*reply));
}

Result<std::optional<UpdateNotice>> CheckForUpdate(FormPoster& poster, const GatewayHosts& hosts,
                                                   const ClientIdentification& id,
                                                   const FormPoster::StatusSink& status) {
  auto reply = poster.Post(hosts.UpdateCheckUrl(), IdentificationForm(id), status);
  if (!reply) return reply.error();
  return ParseUpdateReply(*reply);
}

}  // namespace tavel::webmailer
