/*
 * Pins how the date text of a period is understood: as a day number where it reads as a date,
 * otherwise as plain text. That day number underlies the rest: whether two periods are the same,
 * whether a long date may be shortened, and where a new period goes among the existing ones.
 */
#include "record/periods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PeriodsTest, DataDateReadsAsADayInEachOfItsThreeForms) {
  // Days counted from 1/1/70, which is day 0; earlier dates are negative.
  constexpr std::int32_t Dec31of2023 = 19722, Jan5of2000 = 10961;
  struct Case {
    const char* text;
    std::optional<std::int32_t> day;
  };
  // Two-digit years turn at 69: 69 to 99 fall in the 1900s, 00 to 68 in the 2000s. With slashes a
  // month or day may have one digit or two, while the form with dashes needs both digits.
  const Case cases[] = {
      {"12/31/23", Dec31of2023}, {"12/31/2023", Dec31of2023}, {"2023-12-31", Dec31of2023},
      {" 1/5/00 ", Jan5of2000},  {"01/05/2000", Jan5of2000},  {"1/1/70", 0},
      {"12/31/69", -1},    // 69 is 1969
      {"1/1/68", 35794},   // 68 is 2068
      {"2/29/24", 19782},  // a leap year
      {"2/29/23", std::nullopt}, {"2/29/2100", std::nullopt}, {"2/29/2000", 11016},
      {"13/1/23", std::nullopt}, {"0/1/23", std::nullopt},    {"4/31/23", std::nullopt},
      {"1/5/100", std::nullopt},  // the year less 1900 is no year
      {"1/5/2", std::nullopt},   {"001/5/23", std::nullopt},  {"1/5/23x", std::nullopt},
      {"1-5-23", std::nullopt},  {"2023-1-05", std::nullopt}, {"2023/12/31", std::nullopt},
      {"FY2023", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DataDateDay(c.text), c.day);
  }
}

TEST(PeriodsTest, SamePeriodByTheDayOrElseByTheText) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Text decides once either side is no valid date. It is compared without its outer blanks but
  // with its case, so "2/29/23", a day that does not exist, still equals itself.
  const Case cases[] = {
      {"12/31/23", "2023-12-31", true}, {"12/31/23", "12/31/2023", true}, {"1/5/00", "01/05/00", true},
      {"12/31/23", "12/30/23", false},  {"Q4 23", " Q4 23 ", true},       {"Q4 23", "q4 23", false},
      {"2/29/23", "2/29/23", true},     {"12/31/23", "12/31/23x", false}, {"", " ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SamePeriod(c.a, c.b), c.same);
    // Keys must agree with SamePeriod in both directions, or grouping by key would join or split
    // periods that a direct comparison does not.
    EXPECT_EQ(PeriodKey(c.a) == PeriodKey(c.b), c.same);
  }
}

// A long date comes to the 8 characters of the field only where the short
// form reads back as the same day.
TEST(PeriodsTest, ShortDataDateKeepsTheDay) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  // 12/31/1968 has no short form: 12/31/68 would read as 2068, a hundred years off.
  const Case cases[] = {
      {"12/31/2023", "12/31/23"}, {"2000-01-05", "1/5/00"},     {" 01/05/2000 ", "1/5/00"},
      {"1/1/1969", "1/1/69"},     {"12/31/2068", "12/31/68"},   {"12/31/1968", std::nullopt},
      {"1/1/2069", std::nullopt}, {"2023-02-29", std::nullopt}, {"Fiscal 2023", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> got = ShortDataDate(c.text);
    EXPECT_EQ(got, c.want);
    if (got) {
      EXPECT_EQ(DataDateDay(*got), DataDateDay(c.text));
    }
  }
}

TEST(PeriodsTest, PlaceOfANewPeriodIsInDateOrderOrLast) {
  struct Case {
    const char* name;
    std::vector<std::string_view> dates;
    const char* date;
    PeriodPlace want;
  };
  // Index is the place to insert at, or with Replaces the period to overwrite. Date order needs
  // every date readable: with "FY21" in the list, 12/31/22 goes last, at 2, although 12/31/23
  // stands before it.
  const Case cases[] = {
      {"no periods", {}, "12/31/23", {0, false}},
      {"the latest", {"12/31/21", "12/31/22"}, "12/31/23", {2, false}},
      {"the earliest", {"12/31/21", "12/31/22"}, "12/31/20", {0, false}},
      {"between", {"12/31/21", "12/31/23"}, "2022-12-31", {1, false}},
      {"the same day", {"12/31/21", "12/31/22"}, "2021-12-31", {0, true}},
      {"the last of two same periods", {"Q1", "Q1", "Q2"}, "Q1", {1, true}},
      {"a text goes last", {"12/31/21", "12/31/23"}, "FY22", {2, false}},
      {"a date among texts goes last", {"FY21", "12/31/23"}, "12/31/22", {2, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PeriodPlace got = PlaceOfPeriod(c.dates, c.date);
    EXPECT_EQ(got.Index, c.want.Index);
    EXPECT_EQ(got.Replaces, c.want.Replaces);
  }
}

}  // namespace
