/*
 * Keeps SMTP passwords in the desktop's secret service through libsecret when the build has it,
 * and otherwise behind a store that refuses every call. DesktopPasswordStore chooses the variant
 * at compile time, and both variants answer the same four calls. In the libsecret variant, every
 * lookup, store and clear first asks Available, which settles the answer once per object with a
 * synchronous bus call. Entries are keyed by two attributes, server and user.
 */
#include "smtpmailer/ui/password_store.h"

#include <cstring>

#ifdef TAVEL_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace tavel::smtpmailer {

void WipePassword(std::string& password) {
  // Writing through a volatile pointer stops the compiler from dropping the stores as dead before
  // clear(). clear() alone would only set the size to zero and leave the characters in the buffer.
  volatile char* p = password.data();
  for (size_t i = 0; i < password.size(); ++i) p[i] = 0;
  password.clear();
}

namespace {

#ifdef TAVEL_HAVE_LIBSECRET
// The entry with a null name ends the attribute list. The static is built on the first call and
// lives until the program ends.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.tavel.SmtpMailer",
      SECRET_SCHEMA_NONE,
      {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes ownership of the error and frees it. A null error, or a null message, gives the fixed
// fallback text instead.
std::string TakeError(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "secret store error";
  if (error != nullptr) g_error_free(error);
  return text;
}

class SecretServiceStore final : public PasswordStore {
 public:
  bool Available() override {
    if (!available_) {
      // Asked once: a missing service answers at once, and it does not come later.
      GError* error = nullptr;
      // A null service counts as unavailable even when no error is set. The reference is dropped
      // at once, because later calls use the password functions, which need no service object.
      SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
      available_ = service != nullptr;
      if (service != nullptr) g_object_unref(service);
      if (error != nullptr) g_error_free(error);
    }
    return *available_;
  }

  std::optional<std::string> Lookup(const std::string& server, const std::string& user) override {
    if (!Available()) return std::nullopt;
    GError* error = nullptr;
    // Not found and failed both come back as nullopt. The lookup's error is freed and not
    // reported.
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "server", server.c_str(), "user",
                                               user.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);
    if (found == nullptr) return std::nullopt;
    std::string password = found;
    secret_password_free(found);
    return password;
  }

  Status Remember(const std::string& server, const std::string& user, const std::string& password) override {
    if (!Available()) return Error{"no secret store"};
    GError* error = nullptr;
    // For user ravi at mail.example.org the label reads "Tavel mailer: ravi at mail.example.org".
    // Lookup and Forget match only on the server and user attributes, never on this label.
    const std::string label = "Tavel mailer: " + user + " at " + server;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       password.c_str(), nullptr, &error, "server",
                                                       server.c_str(), "user", user.c_str(), nullptr);
    if (!stored) return Error{TakeError(error)};
    return Ok();
  }

  void Forget(const std::string& server, const std::string& user) override {
    if (!Available()) return;
    GError* error = nullptr;
    // Any error from clearing is dropped, so Forget has no failure to report.
    secret_password_clear_sync(Schema(), nullptr, &error, "server", server.c_str(), "user", user.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);
  }

 private:
  // Empty until the first Available call, then fixed for the object's life.
  std::optional<bool> available_;
};
#endif

// Built when libsecret is absent. Lookups find nothing, and Remember fails with the same text as
// an unavailable secret service.
class NoStore final : public PasswordStore {
 public:
  bool Available() override { return false; }
  std::optional<std::string> Lookup(const std::string&, const std::string&) override { return std::nullopt; }
  Status Remember(const std::string&, const std::string&, const std::string&) override {
    return Error{"no secret store"};
  }
  void Forget(const std::string&, const std::string&) override {}
};

}  // namespace

std::unique_ptr<PasswordStore> DesktopPasswordStore() {
#ifdef TAVEL_HAVE_LIBSECRET
  return std::make_unique<SecretServiceStore>();
#else
  return std::make_unique<NoStore>();
#endif
}

}  // namespace tavel::smtpmailer
