// The web mailer's settings in the suite's settings store: the sender's particulars and the
// host names of the station's web site.
#pragma once

#include "settings/tavelini.h"
#include "platform/registry/registry.h"
#include "webmailer/core/gateway.h"
#include "webmailer/core/particulars.h"

namespace tavel::webmailer {

// The particulars dialog's view of the settings object; Save writes the whole object.
class TaveliniParticulars : public ParticularsStore {
 public:
  explicit TaveliniParticulars(TAVELINI& settings) : settings_(settings) {}
  std::string Get(std::string_view name) const override;
  void Set(std::string_view name, std::string_view value) override;
  Status Save() override { return settings_.Save(); }

 private:
  std::string* Field(std::string_view name) const;
  TAVELINI& settings_;
};

// The host names kept beside the suite's values in its settings key ("NuvoGatewayHost",
// "NuvoSiteHost"); the defaults when they are not set.
GatewayHosts LoadGatewayHosts(const registry::Registry& user);

}  // namespace tavel::webmailer
