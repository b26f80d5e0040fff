#pragma once
// Conversions between texts and numbers, independent of the locale. Pure.

#include <string>
#include <string_view>

// Leading blanks, an optional sign, digits with an optional fraction (or a
// point and digits; a lone point reads 0) and an optional exponent E/e with
// an optional sign and a value in -63..63, filling the whole rest of the text.
// Anything else, and any magnitude outside the Real6 range, gives 0. The
// result is already rounded to a Real6 value.
double TextToReal(std::string_view text);

// n in decimal, with blanks before it up to width characters.
std::string IntToText(long n, int width = 0);
