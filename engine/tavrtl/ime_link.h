// How the library reaches the input-method engine, which keeps each application's Tamil
// mode: the engine answers on the bus as this window class, to these registered messages.
#pragma once

#include <string_view>

namespace tavel::rtl {

inline constexpr std::string_view kImeClass = "TTavelIme";
inline constexpr std::string_view kToggleMessage = "TavelImeToggleTamilMode";   // -> new mode
inline constexpr std::string_view kQueryMessage = "TavelImeIsTamilMode";        // -> mode
inline constexpr std::string_view kTaskKeysMessage = "TavelImeDisableTaskKeys"; // w: 0 off, 1 on, 2 ask

// The classes told about every change of the shared state.
inline constexpr std::string_view kNotifiedClasses[] = {"TQeditForm", "TITForm", "TMailer"};
inline constexpr std::string_view kHostClass = "TTavelSetup";

}  // namespace tavel::rtl
