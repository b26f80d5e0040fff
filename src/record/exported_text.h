#pragma once
// How texts and numbers of the records are written for other programs: CSV
// and JSON strings of valid UTF-8, and numbers as a person writes them, never
// with an exponent; and the numbers again for an input field of a given
// width. Pure; what goes into a row, an object or a field is the caller's.

#include <string>
#include <string_view>

// An RFC 4180 field: quoted, quotes doubled, when it holds a comma, a quote or
// a line break; as it is otherwise.
std::string CsvField(std::string_view utf8);
// A JSON string of utf8 in quotes; quote, backslash and any control
// character escaped.
std::string JsonString(std::string_view utf8);

// value rounded to 12 significant digits, which is what a stored figure
// carries, in the shortest text that reads back as that 12-digit value:
// no trailing zeros, no exponent, no sign on zero.
std::string TwelveDigits(double value);
// The shortest text, of at most 13 significant digits and no exponent, that
// converts back to the same six-byte real as value. value must be one a
// record holds (RoundToReal6 leaves it as it is).
std::string ShortestReal6(double value);

// A stored figure as an input field of width characters (at least 6) shows
// it: ShortestReal6 where that fits. Otherwise the same digits with an
// exponent, such as 1.2345E+15, which still read back as the figure; and
// where that is too long as well, as many significant digits as fit, fixed
// point or else with an exponent, in a text the field reads as a number in
// range.
std::string FittedReal6(double value, std::size_t width);
