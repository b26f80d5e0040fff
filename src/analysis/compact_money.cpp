#include "analysis/compact_money.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace {

// How many hundredths of the value each unit counts in one of it, so that
// the hundredths of a whole value are a division by a power of ten, which a
// double does exactly for the money filings give: 922,805,000 is 92,280.5
// ten-thousandths, which rounds to 922.81M.
struct Unit {
  double Hundredths;  // of the value in one hundredth of the unit
  std::string_view Letter;
};
constexpr Unit Units[] = {{0.01, ""}, {10, "K"}, {1e4, "M"}, {1e7, "B"}, {1e10, "T"}};

}  // namespace

std::string CompactMoney(double value) {
  const double magnitude = std::fabs(value);
  for (std::size_t i = 0; i < std::size(Units); ++i) {
    const Unit& unit = Units[i];
    const double hundredths = std::round(i == 0 ? magnitude * 100 : magnitude / unit.Hundredths);
    if (hundredths >= 100'000 && i + 1 < std::size(Units)) continue;
    char digits[400];
    std::string text(digits,
                     std::to_chars(digits, digits + sizeof digits, hundredths, std::chars_format::fixed, 0).ptr);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, ".");
    return (value < 0 && hundredths != 0 ? "-" : "") + text + std::string(unit.Letter);
  }
  return "";  // never: the last unit takes every value
}
