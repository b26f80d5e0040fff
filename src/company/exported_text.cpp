#include "company/exported_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "company/real6.h"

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
