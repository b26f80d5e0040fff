#pragma once
// The text rules every layer shares: ASCII letter case, blanks at the ends,
// and the one calendar (days counted from 1 January 1970). Pure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Only the letters a to z and A to Z change; every other byte stays.
char UpperAscii(char c);
char LowerAscii(char c);
std::string UpperCased(std::string_view text);
std::string LowerCased(std::string_view text);

// Compares ASCII letters without regard to case and every other byte exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// Negative, 0 or positive as a comes before, with or after b when ASCII
// letters are folded, a name before the longer ones it begins: names equal
// but for case compare equal, as a case-blind lookup needs.
int CompareIgnoringCase(std::string_view a, std::string_view b);
// The order of names as people read a listing: bytes compared with ASCII
// letters folded, a name before the longer ones it begins; names equal that
// way by their exact bytes, so the order is total and does not depend on
// the directory's.
bool LessIgnoringCase(std::string_view a, std::string_view b);
// Whether text ends with suffix, ASCII letter case ignored.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

// The least number of characters to insert, delete or change to make a into
// b, bytes compared exactly.
std::size_t EditDistance(std::string_view a, std::string_view b);

// text without the blanks (each a byte of blanks) at either end.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t");

// A day of the proleptic Gregorian calendar.
struct CivilDate {
  int Year = 1970;
  int Month = 1;  // 1 to 12
  int Day = 1;    // 1 to 31

  bool operator==(const CivilDate&) const = default;
};

int DaysInMonth(int year, int month);
// Whether the month has such a day.
bool IsCivilDate(const CivilDate& date);
// Days from 1 January 1970 (negative before it) to date, which must be one
// that IsCivilDate takes.
std::int32_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(std::int32_t days);
// YYYY-MM-DD, as filings and price downloads write a day.
std::string IsoDate(std::int32_t days);
