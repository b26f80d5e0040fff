/*
 * Checks three groups of text helpers: the order of names with letter case ignored, the count of
 * days to and from calendar dates, and the folding, suffix test and trimming of strings. The first
 * two walk tables and test each row in both directions, so that an answer right one way only still
 * fails. The last compares single calls with fixed results.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(LessIgnoringCaseTest, OrdersNamesWithLetterCaseFoldedThenByTheirBytes) {
  struct Case {
    const char* name;
    std::string_view before, after;
  };
  const Case cases[] = {
      {"case ignored: b before C", "b.kv", "C.KV"},
      {"case ignored: Aa before aB", "Aa.KV", "aB.kv"},
      {"equal but for case: upper-case bytes first", "ACME.KV", "acme.kv"},
      {"equal but for case, in a later byte", "AcME.KV", "Acme.KV"},
      {"a shorter base first: the point is below every letter and digit", "AB.KV", "AB1.KV"},
      {"a name before the longer ones it begins", "AB", "ab."},
      {"digits before letters", "9.KV", "a.kv"},
      {"bytes above ASCII after it, unsigned", "Z.KV", "\xc3\xa9.KV"},
      {"a character between the cases sorts by the upper-case fold", "Z.KV", "_.KV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folded to upper case, '_' (0x5F) follows 'Z' (0x5A); folding to lower case would put it
    // before 'z' (0x7A) and turn that row round.
    EXPECT_TRUE(LessIgnoringCase(c.before, c.after));
    EXPECT_FALSE(LessIgnoringCase(c.after, c.before));
    // A name placed before itself would break the strict order that sorting needs.
    EXPECT_FALSE(LessIgnoringCase(c.before, c.before));
  }
}

TEST(CalendarTest, CountsDaysBothWaysAcrossLeapDaysCenturiesAndTheEpoch) {
  struct Case {
    const char* name;
    CivilDate date;
    std::int32_t days;
  };
  const Case cases[] = {
      {"the epoch", {1970, 1, 1}, 0},
      {"the day before it", {1969, 12, 31}, -1},
      {"a leap day", {2024, 2, 29}, 19782},
      {"the day after it", {2024, 3, 1}, 19783},
      {"2000 is a leap year", {2000, 2, 29}, 11016},
      {"the last year a short date reads", {2068, 12, 31}, 36159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DaysFromCivil(c.date), c.days);
    EXPECT_EQ(CivilFromDays(c.days), c.date);
  }
  EXPECT_FALSE(IsCivilDate({1900, 2, 29}));  // a century not divisible by 400
  EXPECT_FALSE(IsCivilDate({2023, 4, 31}));
  EXPECT_FALSE(IsCivilDate({2023, 13, 1}));
  EXPECT_EQ(IsoDate(19782), "2024-02-29");
}

TEST(TextTest, FoldsOnlyAsciiLettersAndTrimsOnlyTheBlanksNamed) {
  EXPECT_EQ(UpperCased("acme.kv \xc3\xa9_z"), "ACME.KV \xc3\xa9_Z");
  EXPECT_EQ(LowerCased("Total-Assets"), "total-assets");
  EXPECT_TRUE(EndsWithIgnoringCase("acme.Kv", ".KV"));
  // The ending is longer than the text, so it must be refused without looking before the text's
  // start.
  EXPECT_FALSE(EndsWithIgnoringCase("kv", ".kv"));
  EXPECT_EQ(Trimmed(" \t 12.5 \t"), "12.5");
  EXPECT_EQ(Trimmed("\t12.5 ", " "), "\t12.5");
  EXPECT_EQ(Trimmed("   "), "");
}
