/*
 * Checks that figures filed at different times are brought onto one share basis: counts filed
 * before a split are multiplied by its ratio, and amounts per share are divided by it. Each test
 * builds a list of facts, lets FactsFile write them as one file and Read turn that into fiscal
 * years, then looks at the records and, in one test, at the text ExplainYears makes of them. What
 * decides is the order of the filing day and the split's day, so the dates in the tables matter as
 * much as the values. YearOf keeps its texts for the whole run, as the facts only point into them.
 */
#include "imports/share_splits.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "facts_file.h"
#include "imports/facts_explain.h"
#include "problem_lines.h"

namespace {

// A year's net income from its own 10-K, filed in February after it.
F YearOf(std::string_view year) {
  // Static, because the returned fact points into these strings after the call has ended. A vector
  // could move the strings as it grows, and a short string that is moved may take its characters
  // to another address, leaving the earlier views dangling.
  static std::deque<std::string> texts;  // the facts hold views, which a deque never moves
  texts.push_back(std::string(year) + "-01-01");
  // The view has to be taken before the next push_back, after which back() is another string.
  const std::string_view start = texts.back();
  texts.push_back(std::string(year) + "-12-31");
  const std::string_view end = texts.back();
  // The filing falls in the year after: "2020" gives a span of 2020-01-01 to 2020-12-31, filed on
  // 2021-02-20.
  texts.push_back(std::to_string(std::stoi(std::string(year)) + 1) + "-02-20");
  return {"NetIncomeLoss", start, end, 7, "USD", "10-K", texts.back(), "0000000001-00-000001"};
}

// Ratio is the tag that names a split outright; the other three are counts, and two filings that
// disagree on one of them for the same date or span can show a split too.
constexpr std::string_view Shares = "CommonStockSharesOutstanding", Cover = "dei:EntityCommonStockSharesOutstanding",
                           Average = "WeightedAverageNumberOfSharesOutstandingBasic", Ratio = SplitRatioTag;

// One entry for each year read, in the order of read.Years. A year without a count stays in the
// list as 0, so the positions still match the years.
std::vector<double> SharesOf(const FactsRead& read) {
  std::vector<double> shares;
  for (const FiscalYear& year : read.Years) shares.push_back(year.Record.SharesOutstanding);
  return shares;
}

}  // namespace

// Every count of an import on the basis of the latest filing: multiplied by
// the ratio of each split dated after the day it was filed, the splits named
// by a ratio fact or shown by a count two filings give in a split's ratio.
TEST(ShareSplitsTest, PutsEveryCountOnTheBasisOfTheLatestFiling) {
  struct Case {
    const char* name;
    std::vector<F> facts;  // with the years 2020 to 2022
    // SharesOutstanding expected for 2020, 2021 and 2022 in that order, 0 where the case gives the
    // year no count.
    std::vector<double> shares;
  };
  // In the two-split case, 100 was filed before both splits and becomes 100 x 2 x 3 = 600; 210 was
  // filed between them and becomes 210 x 3 = 630; 660 was filed after both and stays. Without a
  // ratio fact the factor comes from a restatement: 105 given again as 525 is 5-for-1, so the
  // cover's 101 becomes 505. A ratio fact of 10 beside a count going from 1000 to 100 is taken as
  // 1-for-10, so 900 becomes 90.
  const Case cases[] = {
      {"no split",
       {{Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 110, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2022-12-31", 120, "shares", "10-K", "2023-02-20"}},
       {100, 110, 120}},
      {"an instant ratio fact: counts filed before it multiplied, one filed after it left alone",
       {{Ratio, "", "2021-06-01", 4, "pure", "10-Q", "2021-07-30"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 440, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2022-12-31", 480, "shares", "10-K", "2023-02-20"}},
       {400, 440, 480}},
      {"a year's count filed after a split that came after the year's end",
       {{Ratio, "", "2022-02-01", 2, "pure", "10-K", "2022-02-20"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 220, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2022-12-31", 240, "shares", "10-K", "2023-02-20"}},
       {200, 220, 240}},
      {"a ratio fact of a duration is dated by its end",
       {{Ratio, "2021-02-01", "2021-02-28", 3, "pure", "10-K", "2022-02-20"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 330, "shares", "10-K", "2022-02-20"}},
       {300, 330, 0}},
      {"the same split named by a 10-Q and the 10-K counts once",
       {{Ratio, "", "2021-06-01", 2, "pure", "10-Q", "2021-07-30"},
        {Ratio, "", "2021-06-02", 2, "pure", "10-K", "2022-02-20"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 220, "shares", "10-K", "2022-02-20"}},
       {200, 220, 0}},
      {"two splits: 2-for-1, then 3-for-1",
       {{Ratio, "", "2021-06-01", 2, "pure", "10-Q", "2021-07-30"},
        {Ratio, "", "2022-06-01", 3, "pure", "10-Q", "2022-07-30"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 210, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2022-12-31", 660, "shares", "10-K", "2023-02-20"}},
       {600, 630, 660}},
      {"a restated count without a ratio fact",
       {{Average, "2020-01-01", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Average, "2021-01-01", "2021-12-31", 105, "shares", "10-K", "2022-02-20"},
        {Average, "2021-01-01", "2021-12-31", 525, "shares", "10-K", "2023-02-20"},
        {Cover, "", "2021-02-10", 101, "shares", "10-K", "2021-02-20"},
        {Cover, "", "2022-02-10", 106, "shares", "10-K", "2022-02-20"},
        {Cover, "", "2023-02-10", 540, "shares", "10-K", "2023-02-20"}},
       {505, 530, 540}},
      {"a restated year-end count shows a 3-for-2 split",
       {{Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Shares, "", "2021-12-31", 110, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2021-12-31", 165, "shares", "10-K", "2023-02-20"},
        {Shares, "", "2022-12-31", 180, "shares", "10-K", "2023-02-20"}},
       {150, 165, 180}},
      {"a reverse split the counts show",
       {{Average, "2021-01-01", "2021-12-31", 1000, "shares", "10-K", "2022-02-20"},
        {Average, "2021-01-01", "2021-12-31", 100, "shares", "10-K", "2023-02-20"},
        {Shares, "", "2021-12-31", 1000, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2022-12-31", 110, "shares", "10-K", "2023-02-20"}},
       {0, 100, 110}},
      {"a ratio fact of a reverse split read as the counts show it",
       {{Ratio, "", "2022-06-01", 10, "pure", "10-Q", "2022-07-30"},
        {Shares, "", "2021-12-31", 1000, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2021-12-31", 100, "shares", "10-Q", "2022-07-30"},
        {Shares, "", "2022-12-31", 110, "shares", "10-K", "2023-02-20"},
        {Shares, "", "2020-12-31", 900, "shares", "10-K", "2021-02-20"}},
       {90, 100, 110}},
      {"a count restated by a little is no split",
       {{Average, "2021-01-01", "2021-12-31", 1000, "shares", "10-K", "2022-02-20"},
        {Average, "2021-01-01", "2021-12-31", 1004, "shares", "10-K", "2023-02-20"},
        {Shares, "", "2020-12-31", 900, "shares", "10-K", "2021-02-20"}},
       {900, 0, 0}},
      {"nor is a count restated in no split's ratio",
       {{Average, "2021-01-01", "2021-12-31", 1000, "shares", "10-K", "2022-02-20"},
        {Average, "2021-01-01", "2021-12-31", 2700, "shares", "10-K", "2023-02-20"},
        {Shares, "", "2020-12-31", 900, "shares", "10-K", "2021-02-20"}},
       {900, 0, 0}},
      {"a split two filings show and a fact names counts once",
       {{Ratio, "", "2021-06-01", 2, "pure", "10-Q", "2021-07-30"},
        {Average, "2020-01-01", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
        {Average, "2020-01-01", "2020-12-31", 200, "shares", "10-K", "2022-02-20"},
        {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"}},
       {200, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = c.facts;
    // The net income makes sure that a year is read even if the case has no count for it, as 2020
    // in the first reverse split. Without it the list would be shorter than the three values
    // expected.
    for (const char* year : {"2020", "2021", "2022"}) facts.push_back(YearOf(year));
    const FactsRead read = Read(FactsFile(facts));
    // A failed ASSERT leaves the whole test, so the cases after it don't run; a wrong count below
    // only marks its case and the loop goes on.
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    EXPECT_EQ(SharesOf(read), c.shares);
  }
}

// An amount per share is divided by the ratio the counts are multiplied by,
// so that a dividend's yield on a split-adjusted price stays what it was.
TEST(ShareSplitsTest, DividesAnAmountPerShareByTheSplitsAfterItsFiling) {
  // The ratio fact has an accession number of its own, so that the explanation checked below can
  // be seen to cite the filing that named the split and not the one that gave the amount.
  const FactsRead read = Read(FactsFile({
      YearOf("2020"),
      YearOf("2021"),
      {Ratio, "", "2021-06-01", 4, "pure", "10-Q", "2021-07-30", "0000000001-21-000007"},
      {"CommonStockDividendsPerShareDeclared", "2020-01-01", "2020-12-31", 1, "USD/shares", "10-K", "2021-02-20"},
      {"CommonStockDividendsPerShareDeclared", "2021-01-01", "2021-12-31", 0.3, "USD/shares", "10-K", "2022-02-20"},
      {Shares, "", "2020-12-31", 100, "shares", "10-K", "2021-02-20"},
  }));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  ASSERT_EQ(read.Years.size(), 2u);
  // Filed on 2021-02-20, before the split of 2021-06-01: 1 / 4 = 0.25, which a double holds
  // exactly.
  EXPECT_EQ(read.Years[0].Record.Dividend, 0.25);
  // Filed on 2022-02-20, after the split, so it is already on the new basis and must not be
  // divided again.
  EXPECT_NEAR(read.Years[1].Record.Dividend, 0.3, 1e-12);
  // The same split works the other way on a count: 100 x 4 = 400.
  EXPECT_EQ(read.Years[0].Record.SharesOutstanding, 400);

  // --explain shows each factor under the fact it changes.
  std::ostringstream out;
  ExplainYears(out, read.Years);
  // Each text spans two lines of the output, so finding it also proves that the factor stands
  // directly below its fact. The first line shows the adjusted value with the filed one in
  // brackets; the second has /4 for an amount per share and x4 for a count. Column widths are part
  // of the match.
  for (const char* row :
       {"12/31/20  dividend                                      0.25  10-K    2021-02-20  0000000001-24-000001  "
        "CommonStockDividendsPerShareDeclared (filed as 1)\n"
        "                                                          /4  10-Q    2021-07-30  0000000001-21-000007  "
        "4-for-1 split on 2021-06-01, StockholdersEquityNoteStockSplitConversionRatio1\n",
        "12/31/20  shares_outstanding                             400  10-K    2021-02-20  0000000001-24-000001  "
        "CommonStockSharesOutstanding (filed as 100)\n"
        "                                                          x4  10-Q    2021-07-30  0000000001-21-000007  "
        "4-for-1 split on 2021-06-01, StockholdersEquityNoteStockSplitConversionRatio1\n"})
    EXPECT_NE(out.str().find(row), std::string::npos) << row << out.str();
}

TEST(ShareSplitsTest, NamesASplitAsPeopleDo) {
  // A ratio is named by a fraction of small whole numbers where one fits: 1.5 is 3-for-2, 1.25 is
  // 5-for-4, and 0.1, below one, is 1-for-10. 2.7 is kept as a decimal and not turned into
  // 27-for-10.
  const std::pair<double, const char*> cases[] = {{2, "2-for-1"},    {1.5, "3-for-2"}, {0.1, "1-for-10"},
                                                  {1.25, "5-for-4"}, {20, "20-for-1"}, {2.7, "2.7-for-1"}};
  for (const auto& [ratio, name] : cases) EXPECT_EQ(SplitName(ratio), name) << ratio;
}
