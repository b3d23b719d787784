// Where a remembered SMTP password is kept: the desktop's secret store, never the
// registry or a file of ours. Tests put a store of their own behind the same interface.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tavel/result.h"

namespace tavel::smtpmailer {

class PasswordStore {
 public:
  virtual ~PasswordStore() = default;
  // False when the desktop has no secret store; the window then offers no "Remember".
  virtual bool Available() = 0;
  virtual std::optional<std::string> Lookup(const std::string& server, const std::string& user) = 0;
  virtual Status Remember(const std::string& server, const std::string& user, const std::string& password) = 0;
  virtual void Forget(const std::string& server, const std::string& user) = 0;
};

// The desktop's secret service (libsecret); unavailable when none answers on the session bus.
std::unique_ptr<PasswordStore> DesktopPasswordStore();

// Overwrites a password's characters before its memory is given back.
void WipePassword(std::string& password);

}  // namespace tavel::smtpmailer
