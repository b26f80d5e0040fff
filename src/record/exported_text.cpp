#include "record/exported_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "record/number_text.h"
#include "record/real6.h"

namespace {

// value to `digits` significant digits, correctly rounded, then written as
// fixed point with its trailing zeros dropped. Zero of either sign is "0".
std::string FixedToDigits(double value, int digits) {
  assert(std::isfinite(value) && digits >= 1 && digits <= 17);
  if (value == 0) return "0";
  // "-d.ddd...e-XXX", rounded correctly from the exact binary value, and
  // without printf's cost: an export converts every figure several times.
  char scientific[40];
  const std::to_chars_result end =
      std::to_chars(scientific, scientific + sizeof scientific - 1, value, std::chars_format::scientific, digits - 1);
  assert(end.ec == std::errc());
  *end.ptr = '\0';
  std::string_view text(scientific, std::size_t(end.ptr - scientific));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(scientific + (negative ? 1 : 0) + e + 1);
  std::string mantissa;
  for (char c : text.substr(0, e))
    if (c != '.') mantissa += c;
  mantissa.erase(mantissa.find_last_not_of('0') + 1);

  std::string out = negative ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    out.append(std::size_t(-exponent - 1), '0');
    out += mantissa;
  } else if (std::size_t(exponent) + 1 >= mantissa.size()) {
    out += mantissa;
    out.append(std::size_t(exponent) + 1 - mantissa.size(), '0');
  } else {
    out += mantissa.substr(0, std::size_t(exponent) + 1);
    out += '.';
    out += mantissa.substr(std::size_t(exponent) + 1);
  }
  return out;
}

// value to `digits` significant digits, correctly rounded, as d.dddE+X:
// trailing zeros and a bare point dropped, the exponent's sign always
// written and its digits without leading zeros.
std::string ExponentToDigits(double value, int digits) {
  assert(std::isfinite(value) && value != 0 && digits >= 1 && digits <= 17);
  char scientific[40];
  const std::to_chars_result end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, digits - 1);
  assert(end.ec == std::errc());
  const std::string_view text(scientific, std::size_t(end.ptr - scientific));
  const std::size_t e = text.find('e');
  std::string mantissa(text.substr(0, e));
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  std::string_view exponent = text.substr(e + 2);  // after "e+" or "e-"
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  return mantissa + 'E' + text[e + 1] + std::string(exponent);
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string JsonString(std::string_view utf8) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string TwelveDigits(double value) { return FixedToDigits(value, 12); }

std::string ShortestReal6(double value) {
  assert(RoundToReal6(value) == value);
  // A 39-bit fraction needs at most 13 significant digits to be told apart
  // from its neighbours; 17 would name the double exactly in any case.
  // The encoder would also take a larger text for the largest Real6, but the
  // input fields read a magnitude above it as 0.
  for (int digits = 1; digits < 17; ++digits) {
    const std::string text = FixedToDigits(value, digits);
    double back = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), back);
    if (std::fabs(back) <= Real6Max && EncodeReal6(back) == EncodeReal6(value)) return text;
  }
  return FixedToDigits(value, 17);
}

std::string FittedReal6(double value, std::size_t width) {
  std::string shortest = ShortestReal6(value);
  if (shortest.size() <= width) return shortest;
  // With the digits of the shortest text the exponent form still reads back
  // as the figure; fewer are tried until one form fits. Rounded up, the
  // largest magnitudes pass beyond the range, and such a text is passed over
  // for one with a digit less.
  std::string digitsOnly;
  for (char c : shortest)
    if (c >= '0' && c <= '9') digitsOnly += c;
  const std::size_t first = digitsOnly.find_first_not_of('0'), last = digitsOnly.find_last_not_of('0');
  for (int digits = int(last - first) + 1; digits >= 1; --digits)
    for (const std::string& text : {FixedToDigits(value, digits), ExponentToDigits(value, digits)})
      if (text.size() <= width && ReadFieldNumber(text)) return text;
  return shortest;
}
