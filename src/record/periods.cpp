/*
 * Turns date texts into day numbers and rests the comparing and ordering of periods on those, so
 * that 12/31/19 and 2019-12-31 count as one. DataDateDay parses by taking pieces off the front of
 * the text. Where it gives nothing, SamePeriod and PeriodKey fall back on the trimmed text, and
 * PlaceOfPeriod on the end of the list.
 */
#include "record/periods.h"

#include <vector>

#include "platform/text.h"

namespace {

// A run of digits of minDigits to maxDigits at the front of text, taken off it.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits) {
  std::size_t digits = 0;
  int value = 0;
  while (digits < text.size() && digits < maxDigits && text[digits] >= '0' && text[digits] <= '9')
    value = value * 10 + (text[digits++] - '0');
  // A digit still standing after maxDigits refuses the whole run, so 123/1/20 is not read as month
  // 12 with a stray 3. text is left untouched on failure.
  if (digits < minDigits || (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<std::int32_t> DataDateDay(std::string_view text) {
  text = Trimmed(text);
  int year = 0, month = 0, day = 0;
  // 12/31/2019 has ten characters too, but a digit at index 4, so the dash there tells the two
  // forms apart.
  if (text.size() == 10 && text[4] == '-') {
    const auto y = TakeNumber(text, 4, 4);
    if (!y || !TakeChar(text, '-')) return std::nullopt;
    const auto m = TakeNumber(text, 2, 2);
    if (!m || !TakeChar(text, '-')) return std::nullopt;
    const auto d = TakeNumber(text, 2, 2);
    if (!d || !text.empty()) return std::nullopt;
    year = *y, month = *m, day = *d;
  } else {
    const auto m = TakeNumber(text, 1, 2);
    if (!m || !TakeChar(text, '/')) return std::nullopt;
    const auto d = TakeNumber(text, 1, 2);
    if (!d || !TakeChar(text, '/')) return std::nullopt;
    // Only the year may be left, so the length is its count of digits. TakeNumber lets three
    // digits through, hence the test for 3 below.
    const std::size_t yearDigits = text.size();
    const auto y = TakeNumber(text, 2, 4);
    if (!y || !text.empty() || yearDigits == 3) return std::nullopt;
    // The POSIX rule for a year of two digits.
    year = yearDigits == 4 ? *y : *y >= 69 ? 1900 + *y : 2000 + *y;
    month = *m, day = *d;
  }
  const CivilDate date{.Year = year, .Month = month, .Day = day};
  if (!IsCivilDate(date)) return std::nullopt;
  return DaysFromCivil(date);
}

std::optional<std::string> ShortDataDate(std::string_view text) {
  const std::optional<std::int32_t> days = DataDateDay(text);
  if (!days) return std::nullopt;
  const CivilDate date = CivilFromDays(*days);
  if (date.Year < 1969 || date.Year > 2068) return std::nullopt;
  // 2005 must give 05: DataDateDay refuses a year of one digit, so 1/2/5 could not be read back.
  const int yy = date.Year % 100;
  return std::to_string(date.Month) + "/" + std::to_string(date.Day) + "/" + (yy < 10 ? "0" : "") + std::to_string(yy);
}

std::optional<std::string> StoredDataDate(std::string_view text) {
  if (text.size() <= 8) return std::string(text);
  return ShortDataDate(text);
}

bool SamePeriod(std::string_view a, std::string_view b) {
  const std::optional<std::int32_t> dayA = DataDateDay(a), dayB = DataDateDay(b);
  // When only one reads as a date, the trimmed texts differ as well, so the comparison below gives
  // false.
  if (dayA && dayB) return *dayA == *dayB;
  return Trimmed(a) == Trimmed(b);
}

std::string PeriodKey(std::string_view date) {
  // A text that reads as a date is never equal to one that does not, so the
  // two kinds of key cannot meet.
  if (const std::optional<std::int32_t> day = DataDateDay(date)) return "day " + std::to_string(*day);
  return "text " + std::string(Trimmed(date));
}

PeriodPlace PlaceOfPeriod(std::span<const std::string_view> dates, std::string_view date) {
  // Runs from the end so that the last of several equal periods is the one replaced.
  for (std::size_t i = dates.size(); i-- > 0;)
    if (SamePeriod(dates[i], date)) return {.Index = i, .Replaces = true};
  const std::optional<std::int32_t> day = DataDateDay(date);
  if (!day) return {.Index = dates.size(), .Replaces = false};
  std::vector<std::int32_t> days;
  days.reserve(dates.size());
  for (const std::string_view each : dates) {
    const std::optional<std::int32_t> other = DataDateDay(each);
    if (!other) return {.Index = dates.size(), .Replaces = false};
    days.push_back(*other);
  }
  // After every earlier period, so that periods already out of order stay as they were around it.
  std::size_t place = dates.size();
  while (place > 0 && days[place - 1] > *day) --place;
  // With days 10, 30, 20 and a new day 15, place steps from 3 to 1; a new day 25 stays at 3, since
  // 20 is not later.
  return {.Index = place, .Replaces = false};
}
