#pragma once
// How texts and numbers of the records are written for other programs: CSV
// and JSON strings of valid UTF-8, and numbers as a person writes them, never
// with an exponent. Pure; what goes into a row or an object is the caller's.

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
