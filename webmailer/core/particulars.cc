/*
 * Moves the sender's particulars between a ParticularsStore and the dialog. Loading reads five
 * settings and keeps the country only when it is a list entry. Storing checks first, then cuts
 * each value to its kept length and saves. The first five country entries are Tamil texts;
 * kTamilCountries pairs each of them with the TSCII text that a message post sends instead.
 * FindCountry and CountryToSend compare byte for byte.
 */
#include "webmailer/core/particulars.h"

#include <algorithm>

namespace tavel::webmailer {
namespace {
// The Tamil entries as shown (Tavel) and as sent (TSCII).
struct TamilCountry {
  // The bytes the list shows; CountryToSend matches a country only against these.
  std::string_view shown;
  // The bytes sent in place of the shown text.
  std::string_view sent;
};
// Each shown text must equal its kCountries entry byte for byte, or CountryToSend passes the
// country on unchanged.
constexpr std::array<TamilCountry, 5> kTamilCountries = {{
    {"\x9D\x9B\x8D\xBF\xBE\xD1", "\xBA\xA2\xED\xB8\xF4\xE2\xF7"},  // Singapore
    {"\xC0\xFE\xD2\x9D\xC6\x91", "\xC1\xA7\xC4\xBA\xA2\xC2\xA1"},  // Malaysia
    {"\x83\xB9\xB1\xC6\x91\x20\x28\xB0\xC1\xE2\x20\xB5\x91\xA8\x29", "\xBE\xC1\xA2\xFA\x20\xBF\xA1\xCE\x2C\x20\xFE\xF3\xBE\xA2\xC2\xA1"},  // India (Tamil Nadu)
    {"\x83\xB9\xB1\xC6\x91\x20\x28\xC0\xED\xE9\x80\xD7\x29", "\xFE\xF3\xBE\xA2\xC2\xA1"},  // India (other states)
    {"\x83\xD2\x9B\x80\x8D", "\xFE\xC4\xED\xA8\xB8"},  // Sri Lanka
}};

// The Tamil entries come first, then English names ending in "Other"; FindCountry answers
// positions in this array.
constexpr std::array<std::string_view, 130> kCountries = {
    "\x9D\x9B\x8D\xBF\xBE\xD1",
    "\xC0\xFE\xD2\x9D\xC6\x91",
    "\x83\xB9\xB1\xC6\x91\x20\x28\xB0\xC1\xE2\x20\xB5\x91\xA8\x29",
    "\x83\xB9\xB1\xC6\x91\x20\x28\xC0\xED\xE9\x80\xD7\x29",
    "\x83\xD2\x9B\x80\x8D",
    "Algeria", "Argentina", "Australia", "Austria", "Bahamas", "Bahrain", "Bangladesh",
    "Belgium", "Bhutan", "Bolivia", "Bosnia and Herzegovina", "Brazil", "Brunei Darussalam",
    "Bulgaria", "Cambodia", "Cameroon", "Canada", "Central African Republic", "Chile", "China",
    "Christmas Island", "Colombia", "Costa Rica", "Croatia", "Cuba", "Czech Republic",
    "Denmark", "East Timor", "Egypt", "El salvador", "Equatorial Guinea", "Ethiopia",
    "Falkland Islands", "Fiji", "Finland", "France", "French Guiana", "French Polynesia",
    "Germany", "Greece", "Greenland", "Guam", "Guatemala", "Hong Kong", "Hungary", "Iceland",
    "India", "Indonesia", "Iran", "Iraq", "Ireland", "Israel", "Italy", "Jamaica", "Japan",
    "Jordan", "Kazakstan", "Kenya", "Kuwait", "Lao", "Liberia", "Macau", "Madagascar",
    "Malawi", "Malaysia", "Maldives", "Mali", "Mauritius", "Mexico", "Mongolia", "Myanmar",
    "Namibia", "Nepal", "Netherlands", "Netherlands Antilles", "New Zealand", "Nicaragua",
    "Nigeria", "North Korea", "Norway", "Oman", "Pakistan", "Palau", "Panama",
    "Papua New Guinea", "Peru", "Philippines", "Puerto Rico", "Qatar", "Reunion", "Romania",
    "Russian Federation", "Saudi Arabia", "Singapore", "South Africa", "South Georgia",
    "South Korea", "Spain", "Sri Lanka", "Sudan", "Sweden", "Switzerland", "Syria", "Taiwan",
    "Tajikistan", "Tanzania", "Thailand", "Turkey", "Uganda", "Ukraine",
    "United Arab Emirates", "United Kingdom", "United States of America", "Uruguay",
    "Uzbekistan", "Venezuela", "Viet Nam", "Virgin Islands (British)", "Virgin Islands (U.S.)",
    "Western Sahara", "Yemen", "Yugoslavia", "Zambia", "Zimbabwe", "Other",
};

std::string Cut(std::string_view value, size_t longest) {
  // substr clamps at the end, so a value shorter than longest is kept whole, while a 120-byte name
  // cut to 99 keeps its first 99 bytes.
  return std::string(value.substr(0, longest));
}

}  // namespace

Particulars LoadParticulars(const ParticularsStore& store) {
  Particulars p;
  p.fullName = store.Get(kNameEnglish.name);
  p.emailAddress = store.Get(kEmailAddress.name);
  p.phoneNumber = store.Get(kPhoneNo.name);
  p.city = store.Get(kCity.name);
  // The country is a list choice: a stored text that is not in the list selects nothing.
  const std::string country = store.Get(kCountry.name);
  // For example, a stored "Atlantis" leaves the country empty, so CheckParticulars will then ask
  // for a country.
  if (FindCountry(country)) p.country = country;
  return p;
}

std::optional<std::string_view> CheckParticulars(const Particulars& p) {
  // Checks run in the dialog's order and stop at the first failure.
  if (p.fullName.empty()) return "You must enter your name!";
  // The address only needs an "@" somewhere in it, so "@" alone passes.
  if (p.emailAddress.empty() || p.emailAddress.find('@') == std::string::npos) {
    return "You must enter your email address!";
  }
  if (p.country.empty()) return "You must select your country!";
  if (p.city.empty()) return "You must enter the name of your city!";
  return std::nullopt;
}

Status StoreParticulars(const Particulars& p, ParticularsStore& store) {
  // A failed check returns before any Set, so the store keeps all its old values.
  if (auto message = CheckParticulars(p)) return Error{std::string(*message)};
  store.Set(kNameEnglish.name, Cut(p.fullName, kNameEnglish.longest));
  store.Set(kEmailAddress.name, Cut(p.emailAddress, kEmailAddress.longest));
  store.Set(kCountry.name, Cut(p.country, kCountry.longest));
  store.Set(kCity.name, Cut(p.city, kCity.longest));
  // An empty phone number skips the Set and leaves the stored number in place; the other four
  // values are written every time.
  if (!p.phoneNumber.empty()) store.Set(kPhoneNo.name, Cut(p.phoneNumber, kPhoneNo.longest));
  // The returned status is Save's, since Set reports nothing.
  return store.Save();
}

bool ParticularsComplete(const Particulars& p) {
  // These are the same four fields that CheckParticulars requires, without the "@" test; the phone
  // number is optional.
  return !p.country.empty() && !p.emailAddress.empty() && !p.fullName.empty() && !p.city.empty();
}

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> CountryList() { return kCountries; }

std::optional<size_t> FindCountry(std::string_view country) {
  const auto it = std::find(kCountries.begin(), kCountries.end(), country);
  if (it == kCountries.end()) return std::nullopt;
  // For example, the first Tamil entry answers 0.
  return static_cast<size_t>(it - kCountries.begin());
}

std::string CountryToSend(std::string_view country) {
  for (const auto& entry : kTamilCountries) {
    // English entries such as "India" match nothing here and are returned unchanged.
    if (entry.shown == country) return std::string(entry.sent);
  }
  return std::string(country);
}

}  // namespace tavel::webmailer
