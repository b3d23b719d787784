// The console's phone operations over a PhoneLink: finding the phone, sending one message
// to every recipient, and reading the phone book from the phone. What the user sees goes
// through PhoneUi, so the windows only show and forward.
#pragma once

#include <string>
#include <vector>

#include "sms/folders/phone_book.h"
#include "sms/phone/phone_link.h"

namespace tavel::sms {

struct Connection {
  std::string port = "COM1";  // "ComPort"
  int link_type = kLinkNotDetected;  // "ComType"
};

class PhoneUi {
 public:
  virtual ~PhoneUi() = default;
  virtual void Status(const std::string& text) = 0;
  virtual void Message(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void SetBusy(bool busy) = 0;
};

// Infrared first, then a cable on COM1F ... COM7F. On failure `connection` keeps the last
// port tried with link type 0.
bool DetectPhone(PhoneLink& link, Connection& connection, PhoneUi& ui);

// What the main window hands to Send, and what it does for it.
class SendHost : public PhoneUi {
 public:
  struct Picture {
    std::string path;
    bool ink = false;  // false: the Tamil lines drew nothing
  };
  // Renders the Tamil lines into the picture message file (not called in picture mode).
  virtual Picture BuildPictureFile() = 0;
  virtual void DeletePictureFile() = 0;
  // Saves the message into "Outbox.sms".
  virtual void SaveToOutbox() = 0;
  // A detection succeeded: keep port and link type in the settings.
  virtual void StoreConnection(const Connection& connection) = 0;
};

struct SendRequest {
  std::vector<std::string> recipients;  // list entries: number or "number, name"
  std::string english;                  // the English text as typed
  bool include_picture = true;
  bool include_text = true;
  bool include_signature = true;
  std::string signature;                // content of the signature file
  bool picture_mode = false;            // started with -p: the picture is `picture_path`
  std::string picture_path;
};

enum class SendOutcome {
  kSent,
  kPartlySent,       // some recipients failed; the message box names them
  kNotSent,          // every send failed
  kNoRecipients,
  kNothingToSend,
  kNoPhone,
  kAborted,
};

SendOutcome SendMessage(PhoneLink& link, Connection& connection, const SendRequest& request,
                        SendHost& host);

// "Update list from mobile phone": reads the SIM card, then the phone memory, into
// `inPhone`. Returns false when the phone could not be reached.
// A phone that answers every location never ends a scan by itself; no memory of the phones
// the console serves has more locations than this.
inline constexpr int kMaxPhoneBookLocations = 1000;

bool UpdatePhoneBookFromPhone(PhoneLink& link, Connection& connection, PhoneBook& book,
                              PhoneUi& ui);

}  // namespace tavel::sms
