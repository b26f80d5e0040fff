#pragma once
// Conversions between texts and numbers, independent of the locale. Pure.

#include <optional>
#include <string>
#include <string_view>

// A plain decimal that fills the whole of a text: an optional sign, digits
// with an optional fraction (or a point and digits), and an optional exponent
// E/e with an optional sign and digits.
struct PlainDecimal {
  bool Negative = false;
  std::string_view Number;    // all but the sign, as std::from_chars reads it
  std::string_view Mantissa;  // the digits and the point
  std::string_view Exponent;  // its sign and digits after the E; empty without one
};
// Nothing when text is anything else: no digit, a stray character, an E
// without digits, a word such as inf or nan.
std::optional<PlainDecimal> SplitPlainDecimal(std::string_view text);

// What the text of a numeric input field holds: blanks, an optional sign,
// digits with an optional fraction (or a point and digits; a lone point reads
// 0), an optional exponent E/e with an optional sign and a value in -63..63,
// and blanks. An empty or blank text is 0. Nothing when the text is anything
// else, or when the number is not 0 and its magnitude lies outside the Real6
// range, so that no typed figure ever becomes 0 unseen. The value is already
// rounded to a Real6 value.
std::optional<double> ReadFieldNumber(std::string_view text);

// ReadFieldNumber's value, or 0 where it has none.
double TextToReal(std::string_view text);

// n in decimal, with blanks before it up to width characters.
std::string IntToText(long n, int width = 0);
