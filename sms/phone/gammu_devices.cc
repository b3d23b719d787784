/*
 * Maps a console port name and link type to the Gammu connection, device and model to open.
 */
#include "sms/phone/gammu_devices.h"

#include <charconv>

#include "sms/phone/phone_link.h"

namespace tavel::sms {

GammuDevice ResolveGammuDevice(std::string_view port, int link_type, const GammuSettings& settings) {
  // A port named in the settings wins over every built-in meaning.
  if (auto named = settings.ports.find(port); named != settings.ports.end()) return named->second;
  if (link_type == kLinkInfrared) return {"irdaphonet", "", ""};
  // "COMn" or "COMnF": the n-th serial port, /dev/ttyS(n-1); F marks the phone's own cable.
  if (port.starts_with("COM")) {
    std::string_view digits = port.substr(3);
    const bool fbus = digits.ends_with('F');
    if (fbus) digits.remove_suffix(1);
    int n = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest of the name must be a number of at least 1: "COM3F" gives fbus on /dev/ttyS2,
    // while "COM0" or "COMx" falls through to AT with the port name as the device.
    if (error == std::errc() && end == digits.data() + digits.size() && n >= 1) {
      return {fbus ? "fbus" : "at", "/dev/ttyS" + std::to_string(n - 1), ""};
    }
  }
  return {"at", std::string(port), ""};
}

}  // namespace tavel::sms
