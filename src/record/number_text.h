#pragma once
// Conversions between texts and numbers, independent of the locale: the one
// grammar of a number as a person types it into a field or a cell. Pure.

#include <optional>
#include <string>
#include <string_view>

// A number as people write it, filling the whole of a text: an optional
// sign; digits with an optional fraction (or a point and digits), the digits
// before the point either plain or with thousands separators in their one
// form (1,234,567.89: a first group of one to three digits that does not
// begin with 0, then groups of exactly three, each after a comma); then
// either an optional exponent E/e with an optional sign and digits, or a
// scale K, M or B (thousands, millions, billions: 211,915M, 2.5B). Split
// into the plain decimal it names.
struct PlainDecimal {
  bool Negative = false;
  // All but the sign, as std::from_chars reads it: the mantissa, then e and
  // the exponent where there is one. A scale is written as its exponent, so
  // that the number is converted once from its exact decimal: 2.5B is
  // 2.5e9, 2500000000 exactly.
  std::string Number;
  std::string Mantissa;  // the digits and the point, without separators
  // The exponent's sign and digits as written after the E, or the scale's
  // power of ten (3, 6 or 9); empty for neither.
  std::string Exponent;
  bool Scaled = false;  // the exponent is a scale's
};
// Nothing when text is anything else: no digit, a stray character, a blank,
// a separator out of place (1,23 12,5 1234,567 0,500), an E without digits,
// an exponent and a scale together, a word such as inf or nan.
std::optional<PlainDecimal> SplitPlainDecimal(std::string_view text);

// What the text of a numeric input field holds: blanks, a PlainDecimal (a
// lone point with an optional sign and exponent reads 0), blanks. An
// exponent's own value lies in -63..63. An empty or blank text is 0. Nothing
// when the text is anything else, or when the number is not 0 and its
// magnitude lies outside the Real6 range, so that no typed figure ever
// becomes 0 unseen. The value is already rounded to a Real6 value.
std::optional<double> ReadFieldNumber(std::string_view text);

// ReadFieldNumber's value, or 0 where it has none.
double TextToReal(std::string_view text);

// n in decimal, with blanks before it up to width characters.
std::string IntToText(long n, int width = 0);
