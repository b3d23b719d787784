// The connection settings kept for the phone link: for each console port name the Gammu
// connection and device it stands for, one port a line in a small text file of the
// user's data folder ("COM1F<TAB>at<TAB>/dev/ttyUSB0<TAB>model").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sms/phone/gammu_devices.h"
#include "tavel/result.h"

namespace tavel::sms {

inline constexpr char kGammuPortsFile[] = "TSMSPORT.cfg";

// The connections Gammu offers on Linux that the console lets the user choose per port.
struct GammuConnectionChoice {
  std::string_view connection;
  std::string_view description;
};
inline constexpr GammuConnectionChoice kGammuConnections[] = {
    {"at", "AT commands over a USB or serial cable"},
    {"blueat", "AT commands over Bluetooth serial"},
    {"fbus", "Phone maker's protocol over a serial cable"},
    {"fbususb", "Phone maker's protocol over a USB cable"},
    {"dlr3", "Phone maker's protocol over a DLR-3 cable"},
    {"bluefbus", "Phone maker's protocol over Bluetooth"},
    {"irdaphonet", "Infrared"},
};
// The console's own port names, in the order detection tries them.
inline constexpr std::string_view kConsolePorts[] = {"COM1", "COM1F", "COM2F", "COM3F", "COM4F", "COM5F", "COM6F", "COM7F"};

// Lines that do not hold at least a port and a connection are skipped.
GammuSettings ParseGammuPorts(std::string_view text);
std::string FormatGammuPorts(const GammuSettings& settings);

// A missing file gives no named ports.
GammuSettings LoadGammuPorts(const std::filesystem::path& folder);
// Written through a temporary file.
Status SaveGammuPorts(const std::filesystem::path& folder, const GammuSettings& settings);

}  // namespace tavel::sms
