// The phone link over libGammu.
#pragma once

#include <memory>
#include <string>

#include "sms/phone/gammu_devices.h"
#include "sms/phone/phone_link.h"

namespace tavel::sms {

// Implements PhoneLink on top of libGammu; its member functions are defined outside this header.
class GammuLink final : public PhoneLink {
 public:
  // Takes its own copy of the port table, so later changes to the caller's GammuSettings do not
  // reach this link.
  explicit GammuLink(GammuSettings settings);
  // Declared here and defined out of line because std::unique_ptr can only delete State where
  // State is a complete type.
  ~GammuLink() override;

  Status Open(std::string_view port, int link_type) override;
  void Close() override;
  void StartPictureMessage() override;
  void SetPictureFile(std::string_view path) override;
  void AddText(std::string_view text) override;
  Status SendPictureMessage(std::string_view number) override;
  Status SendTextMessage(std::string_view number, std::string_view text) override;
  Result<PhoneBookLocation> ReadPhoneBookLocation(int location, PhoneMemory memory) override;

 private:
  struct State;
  GammuSettings settings_;
  // State is only declared here, so this header needs no libGammu types.
  std::unique_ptr<State> state_;
  std::string picture_path_;
  std::string picture_text_;
};

}  // namespace tavel::sms
