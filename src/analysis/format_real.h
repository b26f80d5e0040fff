#pragma once
// The display rule for numbers: fixed point, at most 11 significant digits,
// halves away from zero, never an exponent. Pure.

#include <string>

// decimals 0..11 (more acts as 11); blanks in front up to width, never cut.
std::string FormatReal(double value, int width, int decimals);
