/*
 * Reads and writes the per-port connection table as plain text with one tab-separated line per
 * port, and stores it in or loads it from a folder. ParseGammuPorts and FormatGammuPorts are
 * inverses for any table whose fields hold no tab or line break. LoadGammuPorts and SaveGammuPorts
 * add only the file name and the file access.
 */
#include "sms/phone/gammu_ports.h"

#include "tavel/files.h"

namespace tavel::sms {
namespace {

// Returns the text before the first tab and moves `line` past that tab. With no tab left it
// returns the rest and empties `line`, so missing trailing fields read as empty: "COM4F\tfbus"
// gives "COM4F", "fbus", "" and "".
std::string_view NextField(std::string_view& line) {
  const size_t tab = line.find('\t');
  std::string_view field = line.substr(0, tab);
  line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  return field;
}

}  // namespace

GammuSettings ParseGammuPorts(std::string_view text) {
  GammuSettings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Lets files written with CRLF line ends parse the same way, so the model field does not end
    // in '\r'.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view port = NextField(line);
    const std::string_view connection = NextField(line);
    const std::string_view device = NextField(line);
    const std::string_view model = NextField(line);
    if (port.empty() || connection.empty()) continue;
    // A port named twice keeps the settings from its later line.
    settings.ports[std::string(port)] = {std::string(connection), std::string(device), std::string(model)};
  }
  return settings;
}

std::string FormatGammuPorts(const GammuSettings& settings) {
  std::string text;
  for (const auto& [port, device] : settings.ports) {
    text += port + '\t' + device.connection + '\t' + device.device + '\t' + device.model + '\n';
  }
  return text;
}

GammuSettings LoadGammuPorts(const std::filesystem::path& folder) {
  auto text = ReadWholeFile(folder / kGammuPortsFile);
  // A failed read, such as a missing file, gives an empty table rather than an error.
  return text ? ParseGammuPorts(*text) : GammuSettings{};
}

Status SaveGammuPorts(const std::filesystem::path& folder, const GammuSettings& settings) {
  return WriteFileAtomically(folder / kGammuPortsFile, FormatGammuPorts(settings));
}

}  // namespace tavel::sms
