#pragma once
// A number in a space of cells on a screen: the report's display rule where
// it fits, and otherwise the same number with fewer decimals or in exponent
// form, never cut and never a different number.

#include <string>

// FormatReal(value, width, 2) when that fits space cells; else with 1 and then
// 0 decimals; else [-]d.dddE+XX with as many decimals as fit.
std::string FittedNumber(double value, int width, int space);
