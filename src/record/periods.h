#pragma once
// A company's periods: the records of one data file, oldest first, and the
// rule by which a saved record finds its place among them. Pure: dates in,
// places out; reading and writing the file is data_file's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A file is read only as far back as its last MaxPeriods records, and a save
// into a file of more refuses, so that time and memory stay bounded.
constexpr std::size_t MaxPeriods = 1000;

// The day a Data Date names, counted from 1 January 1970, when it reads as a
// date: M/D/YY, M/D/YYYY (month and day of one or two digits) or YYYY-MM-DD,
// blanks around it ignored. Two-digit years 69-99 are 1969-1999 and 00-68
// are 2000-2068. nullopt for any other text, and for a day no calendar has.
std::optional<std::int32_t> DataDateDay(std::string_view text);

// The date text names as M/D/YY, the form a Data Date of 8 characters holds,
// when it reads as a date whose year that form gives back: 1969 to 2068.
std::optional<std::string> ShortDataDate(std::string_view text);

// What a Data Date of 8 characters stores of text: the text itself when it
// fits, so that a file's date comes back from an export as it was; else its
// short form when it reads as a date of 1969 to 2068 (12/31/2019 as
// 12/31/19, never cut to 12/31/20, a day of another year). Nothing for a
// longer text without one.
std::optional<std::string> StoredDataDate(std::string_view text);

// Two dates name the same period when both read as the same day, or, when not
// both read as dates, when their texts are equal apart from blanks at the ends.
bool SamePeriod(std::string_view a, std::string_view b);

// A text that two dates share exactly when they name the same period.
std::string PeriodKey(std::string_view date);

struct PeriodPlace {
  std::size_t Index;  // of the period replaced, or where the new one goes
  bool Replaces;      // true: the period at Index is the same period
};

// Where a record of date goes among periods of dates (oldest first): in the
// place of the same period (the last such, should there be more); otherwise
// a new period, in date order when its date and every other reads as a date,
// else after the last.
PeriodPlace PlaceOfPeriod(std::span<const std::string_view> dates, std::string_view date);
