// The display rule for numbers, on any double of the Real6 range and every
// count of decimals: the text's shape, its reading back within the rounding
// rule, and the rule itself worked a second way on the C library's exact
// expansion of the value.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/format_real.h"
#include "fuzz_check.h"
#include "record/real6.h"

namespace {

constexpr int MaxDecimals = 11;
constexpr int MaxSignificant = 11;

// Every double's fixed-point expansion ends within 1074 places after the
// point, so glibc prints it exactly with this many; no rounding touches it.
constexpr int ExactPlaces = 1100;

struct Expansion {
  std::string Digits;  // the integer digits then the fraction digits, no point
  int IntegerDigits = 0;
};

Expansion ExactExpansion(double magnitude) {
  char text[ExactPlaces + 64];
  const int length = std::snprintf(text, sizeof text, "%.*f", ExactPlaces, magnitude);
  Require(length > 0 && std::size_t(length) < sizeof text, "the exact expansion fits");
  const std::string all(text, std::size_t(length));
  const std::size_t point = all.find('.');
  return {all.substr(0, point) + all.substr(point + 1), int(point)};
}

// The decimal exponent of the first significant digit; none for zero.
int LeadingPlace(const Expansion& e, std::size_t first) { return e.IntegerDigits - 1 - int(first); }

// The rule on digit strings: keep the places down to the last decimal but at
// most 11 significant digits, round half away from zero on the next digit
// (which is never beyond the 12th), and show zeros past the kept ones.
std::string ReferenceFormat(double value, int decimals) {
  Expansion e = ExactExpansion(std::fabs(value));
  e.Digits.insert(0, 1, '0');  // room for a carry out of the first digit
  ++e.IntegerDigits;
  const std::size_t first = e.Digits.find_first_not_of('0');
  std::size_t lastKept = std::size_t(e.IntegerDigits - 1 + decimals);
  if (first != std::string::npos) lastKept = std::min(lastKept, first + MaxSignificant - 1);
  if (e.Digits[lastKept + 1] >= '5') {
    std::size_t i = lastKept;
    while (e.Digits[i] == '9') e.Digits[i--] = '0';  // stops at the leading '0' at the latest
    ++e.Digits[i];
  }
  for (std::size_t i = lastKept + 1; i < e.Digits.size(); ++i) e.Digits[i] = '0';

  std::string integer = e.Digits.substr(0, std::size_t(e.IntegerDigits));
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string text = (value < 0 ? "-" : "") + integer;
  if (decimals > 0) text += "." + e.Digits.substr(std::size_t(e.IntegerDigits), std::size_t(decimals));
  return text;
}

void CheckShape(const std::string& text, double value, int decimals) {
  Require(text.find_first_of("eE") == std::string::npos, "never an exponent");
  const std::size_t start = text.starts_with('-') ? 1 : 0;
  Require((start == 1) == (value < 0), "a minus sign exactly for a negative value");
  const std::size_t point = text.find('.');
  const std::size_t integerEnd = point == std::string::npos ? text.size() : point;
  Require(integerEnd > start, "an integer part");
  Require(text[start] != '0' || integerEnd == start + 1, "no leading zero but a lone 0");
  for (std::size_t i = start; i < text.size(); ++i)
    Require(i == point || (text[i] >= '0' && text[i] <= '9'), "only digits besides the sign and the point");
  if (decimals == 0)
    Require(point == std::string::npos, "no point without decimals");
  else
    Require(point != std::string::npos && text.size() - point - 1 == std::size_t(decimals), "the asked decimals");

  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  const std::size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant != std::string::npos)
    Require(digits.find_last_not_of('0') - firstSignificant < MaxSignificant, "at most 11 significant digits");
}

// The text read back lies within half a unit of the last kept digit of the
// value. The truncated 12th digit adds nothing: the digit that decides the
// rounding is never past it. The slack covers strtod's rounding of the text
// and pow's of the unit; a wrong digit is off by a whole unit at least.
void CheckReadBack(const std::string& text, double value, int decimals) {
  const double read = std::strtod(text.c_str(), nullptr);
  if (value == 0) return Require(read == 0, "zero reads back as zero");
  const Expansion e = ExactExpansion(std::fabs(value));
  const int place = LeadingPlace(e, e.Digits.find_first_not_of('0'));
  const int kept = std::min(decimals + place + 1, MaxSignificant);
  const double unit = std::pow(10.0, place - kept + 1);
  const double readUlp = std::nextafter(std::fabs(read), INFINITY) - std::fabs(read);
  // Exact: either read is 0 or it lies within a factor of two of value.
  const double error = std::fabs(read - value);
  Require(error <= unit / 2 * (1 + 0x1p-50) + readUlp / 2, "reads back within half a unit of the last kept digit");
}

// The input's double when it is in range; otherwise its exponent folded into
// the range, so that every input tests something.
double InRange(std::uint64_t bits) {
  double value = std::bit_cast<double>(bits);
  if (std::isfinite(value) && std::fabs(value) <= Real6Max) return value;
  const std::uint64_t biased = (bits >> 52 & 0x7FF) % (1023 + 127);
  value = std::bit_cast<double>((bits & ~(std::uint64_t{0x7FF} << 52)) | biased << 52);
  return std::fabs(value) <= Real6Max ? value : std::copysign(Real6Max, value);
}

}  // namespace

// Eight bytes of a double; a byte whose low four bits give the decimals
// (12-15 must act as 11) and whose next bit rounds the value to a Real6 first,
// as every figure of a record is; a byte for the width.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bits = TakeBytes<std::uint64_t>(data, size);
  const auto how = TakeBytes<std::uint8_t>(data, size);
  const int width = TakeBytes<std::uint8_t>(data, size) % 64;
  double value = InRange(bits);
  if (how & 0x10) value = RoundToReal6(value);
  const int asked = how & 0x0F;
  const int decimals = std::min(asked, MaxDecimals);

  const std::string text = FormatReal(value, 0, asked);
  if (asked > MaxDecimals) Require(text == FormatReal(value, 0, MaxDecimals), "more than 11 decimals act as 11");
  CheckShape(text, value, decimals);
  CheckReadBack(text, value, decimals);
  Require(text == ReferenceFormat(value, decimals), "the digits the rule gives");

  const std::string padded = FormatReal(value, width, asked);
  const std::size_t blanks = text.size() < std::size_t(width) ? std::size_t(width) - text.size() : 0;
  Require(padded == std::string(blanks, ' ') + text, "blanks in front up to the width, never cut");
  return 0;
}
