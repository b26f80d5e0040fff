/*
 * Pins the wording of the lines that tell which periods of a file are added or corrected, for a
 * check that wrote nothing and for a run that did. A SavedFile carries the list of changes, and
 * the new records come in beside it when the old and new values have to be shown. Told runs the
 * teller on streams that drop the output and keep the error text, so a comparison covers the whole
 * message. ChangeCounts is compared directly, since it returns its text.
 */
#include "cli/period_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the lines of fill say on the error stream.
template <typename Fill>
std::string Told(Fill fill) {
  std::string err;
  CommandStreams io([](std::string_view) { return 0; },
                    [&](std::string_view text) {
                      err += text;
                      return 0;
                    },
                    0, true);
  fill(io);
  return err;
}

CompanyRecord Period(std::string_view name, double price, double dividend) {
  CompanyRecord record;
  record.CompanyName = name;
  record.DataDate = "12/31/23";
  record.StockPrice = price;
  record.Dividend = dividend;
  return record;
}

// FigureIndex turns a member into its position in RecordFields, the bit that marks the field as
// changed.
const std::size_t Price = FigureIndex(&CompanyRecord::StockPrice);
const std::size_t Dividend = FigureIndex(&CompanyRecord::Dividend);

}  // namespace

// A check that wrote nothing names, for a correction, each field it would
// change from its stored value to the new one, in record order.
TEST(PeriodChangesTest, ExplainedCorrectionNamesEachFieldFromWhatToWhat) {
  SavedFile file{.Name = "ACME.KV", .Replaced = true};
  RecordFields changed;
  changed.set(Price).set(Dividend).set(NameField);
  // Period is an index into periods, not the order of the changes: the first change takes its new
  // values from periods[1], so stock_price goes from the stored 1.5 to 2.
  file.Changes = {
      {.Period = 1, .Date = "12/31/23", .Added = false, .Changed = changed, .Stored = Period("Acme", 1.5, 0.25)},
      {.Period = 0, .Date = "12/31/24", .Added = true}};
  // The 9s of periods[0] must not show up, as an added period lists no fields. Byte 0x82 has to
  // come out as é in UTF-8.
  const std::vector<CompanyRecord> periods = {Period("Acme Inc", 9, 9), Period("Acme \x82"
                                                                               "t\x82",
                                                                               2, 0)};
  EXPECT_EQ(Told([&](CommandStreams& io) { TellPeriodChangesExplained(io, file, periods); }),
            "kestrova: ACME.KV: 12/31/23: would be corrected: stock_price 1.5 to 2, dividend 0.25 to 0, name "
            "\"Acme\" to \"Acme été\"\n"
            "kestrova: ACME.KV: 12/31/24: would be added\n");
  EXPECT_EQ(Told([&](CommandStreams& io) { TellPeriodChanges(io, file); }),
            "kestrova: ACME.KV: 12/31/23: corrected\nkestrova: ACME.KV: 12/31/24: added\n");
}

TEST(PeriodChangesTest, CountsNameOnlyWhatHappened) {
  const PeriodChange added{.Added = true}, corrected{.Added = false};
  struct Case {
    std::vector<PeriodChange> changes;
    std::size_t count;
    const char* want;
  };
  const Case cases[] = {
      {{added}, 1, "1 period added"},
      {{added, added, corrected}, 7, "2 periods added, 1 corrected, 4 unchanged"},
      {{corrected}, 7, "1 period corrected, 6 unchanged"},
      {{}, 3, "3 periods unchanged"},
  };
  // What is neither added nor corrected counts as unchanged: 7 periods less 2 added and 1
  // corrected leave 4. The word "period" goes with the first count alone and follows its number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(ChangeCounts({.Name = "A.KV", .Replaced = true, .Changes = c.changes}, c.count), c.want);
  }
}
