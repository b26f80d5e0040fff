#include "screens/fitted_number.h"

#include <cstdio>

#include "analysis/format_real.h"

// A value too long for its space would be cut or overdrawn into another
// number, so it gives up decimals first and then takes the exponent form,
// which fits six cells for every figure a record can give (all below 1E+100).
std::string FittedNumber(double value, int width, int space) {
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::string text = FormatReal(value, width, decimals);
    if (static_cast<int>(text.size()) <= space) return text;
  }
  char text[64];
  int decimals = space;
  while (std::snprintf(text, sizeof text, "%.*E", decimals, value) > space && decimals > 0) --decimals;
  return text;
}
