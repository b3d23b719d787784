// The sender's personal particulars: their checks, the lengths kept, and the country list
// of the particulars dialog with the five Tamil entries at its head.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::webmailer {

struct Particulars {
  std::string fullName;
  std::string emailAddress;
  std::string phoneNumber;
  std::string country;  // the list entry as shown (Tavel bytes for the Tamil entries)
  std::string city;
};

// Setting names and the longest text each keeps.
struct ParticularSetting {
  std::string_view name;
  size_t longest;
};
inline constexpr ParticularSetting kNameEnglish{"NameEnglish", 99};
inline constexpr ParticularSetting kEmailAddress{"EmailAddress", 99};
inline constexpr ParticularSetting kPhoneNo{"PhoneNo", 19};
inline constexpr ParticularSetting kCountry{"Country", 49};
inline constexpr ParticularSetting kCity{"City", 49};

// Where particulars are kept (the settings store in the program; a map in tests).
class ParticularsStore {
 public:
  virtual ~ParticularsStore() = default;
  virtual std::string Get(std::string_view name) const = 0;
  virtual void Set(std::string_view name, std::string_view value) = 0;
  virtual Status Save() = 0;
};

// The dialog's fields as filled from the store.
Particulars LoadParticulars(const ParticularsStore& store);

// The first failed check's message, in the dialog's order; nothing when all pass.
std::optional<std::string_view> CheckParticulars(const Particulars& p);

// Checks, then stores (cut to the lengths kept; an empty phone number keeps the stored one)
// and saves. Nothing is stored when a check fails.
Status StoreParticulars(const Particulars& p, ParticularsStore& store);

// True when the four required particulars are stored, so sending needs no dialog.
bool ParticularsComplete(const Particulars& p);

// The country list: the five Tamil entries (Tavel bytes) first, then the English names.
std::span<const std::string_view> CountryList();
// The position of a stored country in the list, or nothing.
std::optional<size_t> FindCountry(std::string_view country);
// What a message post sends for a country: the TSCII text for the Tamil entries, any other
// entry unchanged.
std::string CountryToSend(std::string_view country);

}  // namespace tavel::webmailer
