// Which Gammu connection a console port name stands for. The console knows ports as
// "COM1" (infrared) and "COM1F" ... "COM7F" (a cable on a serial port); today's phones and
// modems speak AT over a USB serial or Bluetooth device, which the settings name per port.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavel::sms {

struct GammuDevice {
  std::string connection;  // Gammu connection: "irdaphonet", "fbus", "at", "none" ...
  std::string device;      // device file or, for the dummy phone, its folder
  std::string model;       // empty: let Gammu find out
  bool operator==(const GammuDevice&) const = default;
};

struct GammuSettings {
  // Ports named in the settings, e.g. "COM1F" -> {"at", "/dev/ttyUSB0", ""}; they win over
  // the built-in meaning of the port name.
  std::map<std::string, GammuDevice, std::less<>> ports;
};

GammuDevice ResolveGammuDevice(std::string_view port, int link_type, const GammuSettings& settings);

}  // namespace tavel::sms
