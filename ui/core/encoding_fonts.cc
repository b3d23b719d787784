#include "ui/core/encoding_fonts.h"

#include <array>

namespace tavel::ui {
namespace {

// By encoding number; the families are those data/fonts generates.
constexpr std::array<std::string_view, 6> kFamilies = {
    "", "Tavel-Text", "TSCu_Serenka", "TAB_Serenka", "TAM_Serenka", "AA_Pomira"};

}  // namespace

std::string_view EightBitFamily(int encoding) {
  return IsEightBitTamil(encoding) ? kFamilies[static_cast<size_t>(encoding)] : std::string_view{};
}

}  // namespace tavel::ui
