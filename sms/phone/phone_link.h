// What the console asks of the phone: open and close a link, build and send a picture
// message, send a text message, read phone book locations. The Gammu implementation is
// one realisation; tests use others.
#pragma once

#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::sms {

// Link types as stored in the settings ("ComType").
enum LinkType : int {
  kLinkNotDetected = -1,
  kLinkSerialCable = 0,
  kLinkInfrared = 1,
};

enum class PhoneMemory { kPhone = 0, kSimCard = 1 };

struct PhoneBookLocation {
  std::string name;    // empty: a free location
  std::string number;
};

class PhoneLink {
 public:
  virtual ~PhoneLink() = default;

  // Opens the link to the phone on `port` ("COM1", "COM3F" ...) with `link_type`.
  virtual Status Open(std::string_view port, int link_type) = 0;
  virtual void Close() = 0;

  // A picture message is built by StartPictureMessage, SetPictureFile and, optionally,
  // AddText, then sent with SendPictureMessage.
  virtual void StartPictureMessage() = 0;
  virtual void SetPictureFile(std::string_view path) = 0;
  virtual void AddText(std::string_view text) = 0;
  virtual Status SendPictureMessage(std::string_view number) = 0;
  virtual Status SendTextMessage(std::string_view number, std::string_view text) = 0;

  // Reads one location (numbered from 1); an error means there is no such location, which
  // ends a scan.
  virtual Result<PhoneBookLocation> ReadPhoneBookLocation(int location, PhoneMemory memory) = 0;
};

}  // namespace tavel::sms
