#include "analysis/format_real.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

namespace {

constexpr int MaxDecimals = 11;
// d12 is truncated, never rounded; it matters only as the digit that rounds
// the 11th when all 11 are kept.
constexpr int SignificantDigits = 12;
constexpr int MaxKept = 11;

// Every finite double has at most 767 significant decimal digits, so asking
// for more makes std::to_chars write the exact expansion: the digits we take
// are never touched by its rounding.
constexpr int ExactPrecision = 770;

struct Digits {
  std::array<char, SignificantDigits> D;  // d1..d12 as '0'..'9', d1 != '0' unless the value is 0
  int Exponent = 0;                       // magnitude ~ d1.d2...d12 * 10^Exponent
};

Digits LeadingDigits(double magnitude) {
  Digits out;
  out.D.fill('0');
  if (magnitude == 0) return out;
  // "d.ddd...e[+-]xx": the digits, then the exponent after the 'e'.
  std::array<char, ExactPrecision + 16> text;
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific, ExactPrecision);
  assert(result.ec == std::errc());
  const char* e = std::find(text.data(), result.ptr, 'e');
  int taken = 0;
  for (const char* p = text.data(); p != e && taken < SignificantDigits; ++p)
    if (*p != '.') out.D[taken++] = *p;
  if (e != result.ptr) std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, out.Exponent);
  return out;
}

}  // namespace

std::string FormatReal(double value, int width, int decimals) {
  assert(std::isfinite(value));
  decimals = std::clamp(decimals, 0, MaxDecimals);
  Digits digits = LeadingDigits(std::fabs(value));
  int exponent = digits.Exponent;

  // Keep the leading digits down to the last decimal shown, at most 11 of
  // them, and round half away from zero on the next one.
  int kept = std::min(decimals + exponent + 1, MaxKept);
  if (kept < 0) {
    kept = 0;
  } else if (digits.D[kept] >= '5') {
    int i = kept - 1;
    for (; i >= 0 && digits.D[i] == '9'; --i) digits.D[i] = '0';
    if (i >= 0) {
      ++digits.D[i];
    } else {  // carried out of d1: 99.996 to two decimals becomes 100.00
      digits.D[0] = '1';
      kept = 1;
      ++exponent;
    }
  }

  // The digit for 10^place, or 0 past the kept ones.
  const auto digitAt = [&](int place) {
    const int index = exponent - place;
    return index >= 0 && index < kept ? digits.D[index] : '0';
  };
  std::string text;
  if (std::signbit(value) && value != 0) text += '-';
  if (exponent < 0) text += '0';
  for (int place = exponent; place >= 0; --place) text += digitAt(place);
  if (decimals > 0) text += '.';
  for (int place = -1; place >= -decimals; --place) text += digitAt(place);

  if (int(text.size()) < width) text.insert(0, std::size_t(width) - text.size(), ' ');
  return text;
}
