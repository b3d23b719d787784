/*
 * Tests that the port table parses with bad lines skipped, formats back to the same table, and
 * saves and loads through a folder.
 */
#include "sms/phone/gammu_ports.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tavel::sms {
namespace {

TEST(GammuPorts, TextRoundTripsAndBadLinesAreSkipped) {
  // Of these six lines, only the three that have both a port and a connection survive.
  const GammuSettings settings = ParseGammuPorts(
      "COM1F\tat\t/dev/ttyUSB0\t\r\n"
      "\n"
      "COM2F\n"                      // no connection
      "\tat\t/dev/ttyS0\t\n"         // no port
      "COM3F\tbluefbus\t/dev/rfcomm0\tmodel 6310\n"
      "COM4F\tfbus");                // last line without LF, no device
  ASSERT_EQ(settings.ports.size(), 3u);
  EXPECT_EQ(settings.ports.at("COM1F"), (GammuDevice{"at", "/dev/ttyUSB0", ""}));
  EXPECT_EQ(settings.ports.at("COM3F"), (GammuDevice{"bluefbus", "/dev/rfcomm0", "model 6310"}));
  EXPECT_EQ(settings.ports.at("COM4F"), (GammuDevice{"fbus", "", ""}));
  // Formatting and parsing again must give back the same table.
  EXPECT_EQ(ParseGammuPorts(FormatGammuPorts(settings)).ports, settings.ports);
}

TEST(GammuPorts, SavedSettingsLoadBackAndAMissingFileNamesNoPorts) {
  const auto folder = std::filesystem::temp_directory_path() / ("sms_ports_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The folder is new, so the file is missing.
  EXPECT_TRUE(LoadGammuPorts(folder).ports.empty());
  GammuSettings settings;
  // An empty device still round-trips, because a line needs only a port and a connection.
  settings.ports["COM1"] = {"irdaphonet", "", ""};
  settings.ports["COM2F"] = {"at", "/dev/ttyACM0", ""};
  ASSERT_TRUE(SaveGammuPorts(folder, settings));
  EXPECT_EQ(LoadGammuPorts(folder).ports, settings.ports);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavel::sms
