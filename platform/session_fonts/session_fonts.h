// Fonts added for the user's session: every program of the session can use them until
// they are released. The files are copied into a folder of their own, which a fontconfig
// fragment in the user's conf.d names while the registration lasts. A registration left
// behind by a process that died is removed by the next registration.
#pragma once

#include <filesystem>
#include <vector>

#include "tavel/result.h"

namespace tavel::platform {

class SessionFonts {
 public:
  // Makes `files` usable by every program of the session. Fails, registering nothing,
  // when a file cannot be read or is not a font.
  static Result<SessionFonts> Add(const std::vector<std::filesystem::path>& files);

  // Removes registrations whose owning process has ended.
  static void RemoveStale();

  SessionFonts(SessionFonts&& other) noexcept;
  SessionFonts& operator=(SessionFonts&&) = delete;
  SessionFonts(const SessionFonts&) = delete;
  ~SessionFonts();  // releases

  // Takes the fonts out of the session again; the caller's files are kept.
  Status Release();

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& fragment() const { return fragment_; }

 private:
  SessionFonts(std::filesystem::path folder, std::filesystem::path fragment)
      : folder_(std::move(folder)), fragment_(std::move(fragment)) {}
  std::filesystem::path folder_;
  std::filesystem::path fragment_;
};

}  // namespace tavel::platform
