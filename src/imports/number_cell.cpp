#include "imports/number_cell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/text.h"
#include "record/number_text.h"
#include "record/real6.h"

namespace {

// For a decimal that does not fit a double: whether it is too large rather
// than too small, from the place of its first significant digit.
bool TooLarge(std::string_view digits, std::string_view exponent) {
  long place = 0;  // of the first nonzero digit, 0 for the units
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    place = long(whole.size() - first);
  } else if (point != std::string_view::npos) {
    const std::string_view fraction = digits.substr(point + 1);
    place = -long(fraction.find_first_not_of('0'));
  }
  long scale = 0;
  const bool negative = !exponent.empty() && exponent.front() == '-';
  for (char c : exponent)
    if (c >= '0' && c <= '9') scale = std::min(scale * 10 + (c - '0'), 100'000L);
  return place + (negative ? -scale : scale) > 0;
}

}  // namespace

NumberCell ReadNumberCell(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return {.Value = 0.0};
  const std::optional<PlainDecimal> parts = SplitPlainDecimal(text);
  if (!parts) {
    // 1,5 as Europe writes it, or 1,2000 with a separator out of place.
    if (std::string pointed(text); pointed.find(',') != std::string::npos) {
      std::replace(pointed.begin(), pointed.end(), ',', '.');
      std::string bare(text);
      std::erase(bare, ',');
      if (SplitPlainDecimal(pointed) || SplitPlainDecimal(bare))
        return {.Problem =
                    "is not a number: write decimals with a point and thousands in groups of three, as in "
                    "1,234.5"};
    }
    return {.Problem = "is not a number"};
  }

  double magnitude = 0;
  const std::string_view number = parts->Number;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
  if (ec == std::errc::result_out_of_range)
    magnitude = TooLarge(parts->Mantissa, parts->Exponent) ? HUGE_VAL : 0x1p-1074;
  else if (ec != std::errc() || ptr != number.data() + number.size())
    return {.Problem = "is not a number"};
  // The range is the input fields': they read a magnitude outside it as 0.
  // Here a magnitude below the smallest Real6 is refused as well, rather than
  // stored as 0: a figure quietly zero turns the ratios built on it into
  // nonsense.
  if (magnitude > Real6Max)
    return {.Problem = parts->Negative ? "is less than -1.7E38, the lowest number a data file holds"
                                       : "is larger than 1.7E38, the largest number a data file holds"};
  if (magnitude != 0 && magnitude < Real6Min)
    return {.Problem = "is nearer 0 than 2.9E-39, the nearest a number other than 0 in a data file comes"};
  return {.Value = RoundToReal6(parts->Negative ? -magnitude : magnitude)};
}
