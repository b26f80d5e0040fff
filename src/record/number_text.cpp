#include "record/number_text.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/text.h"
#include "record/real6.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The position after the run of digits that starts at pos.
std::size_t SkipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// The position after the digits that start at pos when they are written with
// thousands separators, or pos when they are not. A first group beginning
// with 0 is no thousands: 0,500 is how much of the world writes a half.
std::size_t SkipGroupedDigits(std::string_view text, std::size_t pos) {
  const std::size_t first = SkipDigits(text, pos);
  if (first == pos || first - pos > 3 || text[pos] == '0') return pos;
  std::size_t end = first;
  while (end < text.size() && text[end] == ',' && SkipDigits(text, end + 1) == end + 4) end += 4;
  return end == first ? pos : end;
}

// The scales a number may end in, and the power of ten each stands for.
struct Scale {
  char Letter;
  const char* Power;
};
constexpr Scale Scales[] = {{'K', "3"}, {'M', "6"}, {'B', "9"}};

// Whether the whole of text is an exponent's digits with a value of at most
// 63. Leading zeros are allowed however many there are.
bool IsSmallExponent(std::string_view digits) {
  if (digits.empty() || SkipDigits(digits, 0) != digits.size()) return false;
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > 63) return false;
  }
  return true;
}

// A point with no digit on either side, after an optional sign and before an
// optional exponent: the field's grammar reads it as 0.
bool IsLonePoint(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (!text.starts_with('.')) return false;
  text.remove_prefix(1);
  if (text.empty()) return true;
  if (text[0] != 'E' && text[0] != 'e') return false;
  text.remove_prefix(1);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return IsSmallExponent(text);
}

}  // namespace

std::optional<PlainDecimal> SplitPlainDecimal(std::string_view text) {
  PlainDecimal parts;
  std::size_t pos = 0;
  parts.Negative = !text.empty() && text[0] == '-';
  if (parts.Negative || (!text.empty() && text[0] == '+')) ++pos;
  // The grammar is checked here because std::from_chars takes more (inf,
  // nan) and stops quietly at the first character it does not take.
  const std::size_t start = pos;
  std::size_t end = SkipGroupedDigits(text, pos);
  if (end == pos) end = SkipDigits(text, pos);
  bool anyDigit = end > start;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return std::nullopt;
  parts.Mantissa = text.substr(start, end - start);
  std::erase(parts.Mantissa, ',');
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    std::size_t digits = end + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const std::size_t digitsEnd = SkipDigits(text, digits);
    if (digitsEnd == digits) return std::nullopt;
    parts.Exponent = text.substr(end + 1, digitsEnd - end - 1);
    end = digitsEnd;
  } else if (end < text.size()) {
    const auto scale =
        std::find_if(std::begin(Scales), std::end(Scales), [&](const Scale& s) { return s.Letter == text[end]; });
    if (scale != std::end(Scales)) {
      parts.Exponent = scale->Power;
      parts.Scaled = true;
      ++end;
    }
  }
  if (end != text.size()) return std::nullopt;
  parts.Number = parts.Exponent.empty() ? parts.Mantissa : parts.Mantissa + 'e' + parts.Exponent;
  return parts;
}

std::optional<double> ReadFieldNumber(std::string_view text) {
  text = Trimmed(text, " ");
  if (text.empty()) return 0.0;
  const std::optional<PlainDecimal> parts = SplitPlainDecimal(text);
  if (!parts) return IsLonePoint(text) ? std::optional(0.0) : std::nullopt;
  const std::string_view exponent = parts->Exponent;
  if (!parts->Scaled && !exponent.empty() &&
      !IsSmallExponent(exponent.substr(exponent[0] == '+' || exponent[0] == '-')))
    return std::nullopt;

  double magnitude = 0;
  const std::string& number = parts->Number;
  // Out of range for a double is out of range for a Real6 too, either way.
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
  if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
  if (magnitude == 0) return 0.0;  // either sign: the format has one zero
  if (magnitude < Real6Min || magnitude > Real6Max) return std::nullopt;
  return RoundToReal6(parts->Negative ? -magnitude : magnitude);
}

double TextToReal(std::string_view text) { return ReadFieldNumber(text).value_or(0); }

std::string IntToText(long n, int width) {
  std::string digits = std::to_string(n);
  if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), ' ');
  return digits;
}
