#include "imports/trailing_year.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "facts_file.h"
#include "imports/facts_explain.h"
#include "problem_lines.h"

namespace {

FactsRead ReadTrailing(const std::string& json) {
  return ReadFacts("in.json", ContentSource(json), FactsOptions{.Trailing = true});
}

// A calendar year's revenue and net income from its 10-K, and the balance
// sheet at its end.
std::vector<F> Year2023Facts() {
  return {{"Revenues", "2023-01-01", "2023-12-31", 1000},
          {"NetIncomeLoss", "2023-01-01", "2023-12-31", 100},
          {"Assets", "", "2023-12-31", 5000}};
}

// Revenue and net income (a tenth of it) of one span in the 10-Q filed on filed.
void Add(std::vector<F>& facts, std::string_view start, std::string_view end, double revenue,
         std::string_view filed = "2024-11-01") {
  facts.push_back({"Revenues", start, end, revenue, "USD", "10-Q", filed, "0000000001-24-000050"});
  facts.push_back({"NetIncomeLoss", start, end, revenue / 10, "USD", "10-Q", filed, "0000000001-24-000050"});
}

}  // namespace

// The trailing twelve months after a calendar year whose last 10-Q ends on
// 30 September: last year's revenue plus this year's nine months less last
// year's nine months, whether the nine months are one fact or their
// quarters; starts and ends a year apart matched within 7 days.
TEST(TrailingYearTest, AddsThisYearsYearToDateAndTakesOffLastYears) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> spans;  // start, end, revenue (and the day filed)
    const char* date;
    double revenue;
  };
  const Case cases[] = {
      {"the nine months as one fact each",
       {{"2024-01-01", "2024-09-30", "800"}, {"2023-01-01", "2023-09-30", "700"}},
       "9/30/24",
       1100},
      {"this year's quarters where its year to date is missing",
       {{"2024-01-01", "2024-03-31", "250", "2024-05-01"},
        {"2024-04-01", "2024-06-30", "260", "2024-08-01"},
        {"2024-07-01", "2024-09-30", "290"},
        {"2023-01-01", "2023-09-30", "700"}},
       "9/30/24",
       1100},
      {"a half year and the third quarter",
       {{"2024-01-01", "2024-06-30", "510", "2024-08-01"},
        {"2024-07-01", "2024-09-30", "290"},
        {"2023-01-01", "2023-09-30", "700"}},
       "9/30/24",
       1100},
      {"the first quarter alone",
       {{"2024-01-01", "2024-03-31", "250", "2024-05-01"}, {"2023-01-01", "2023-03-31", "230", "2024-05-01"}},
       "3/31/24",
       1020},
      {"the latest quarter's own figure beside its year to date",
       {{"2024-07-01", "2024-09-30", "290"},
        {"2024-01-01", "2024-09-30", "800"},
        {"2023-07-01", "2023-09-30", "240"},
        {"2023-01-01", "2023-09-30", "700"}},
       "9/30/24",
       1100},
      {"a 52/53-week year: last year's quarter ended 4 days later",
       {{"2024-01-01", "2024-09-28", "800"}, {"2023-01-01", "2023-10-02", "700"}},
       "9/28/24",
       1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = Year2023Facts();
    for (const std::vector<std::string>& span : c.spans)
      Add(facts, span[0], span[1], std::stod(span[2]), span.size() > 3 ? std::string_view(span[3]) : "2024-11-01");
    const FactsRead read = ReadTrailing(FactsFile(facts));
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    ASSERT_EQ(read.Years.size(), 2u);
    const FiscalYear& trailing = read.Years[1];
    EXPECT_TRUE(trailing.Trailing);
    EXPECT_FALSE(read.Years[0].Trailing);
    EXPECT_EQ(trailing.Record.DataDate.View(), c.date);
    EXPECT_EQ(trailing.Record.GrossIncome, c.revenue);
    EXPECT_EQ(trailing.Record.NetIncome, c.revenue / 10);
    EXPECT_EQ(read.Years[0].Record.GrossIncome, 1000);
  }
}

// A quarter the arithmetic needs and no filing gives refuses the import,
// naming the tag, the span and the day from which nothing is found.
TEST(TrailingYearTest, RefusesWhereAQuarterItNeedsIsMissing) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> spans;
    const char* problem;
  };
  const Case cases[] = {
      {"this year's second quarter",
       {{"2024-01-01", "2024-03-31", "250"}, {"2024-07-01", "2024-09-30", "290"}, {"2023-01-01", "2023-09-30", "700"}},
       "in.json: --ttm: Revenues from 2024-01-01 to 2024-09-30 is in no filing, nor are its quarters from 2024-04-01 "
       "on"},
      {"last year's nine months",
       {{"2024-01-01", "2024-09-30", "800"}},
       "in.json: --ttm: Revenues from 2023-01-01 to 2023-09-30 is in no filing, nor are its quarters from 2023-01-01 "
       "on"},
      {"last year's nine months ending 8 days off",
       {{"2024-01-01", "2024-09-30", "800"}, {"2023-01-01", "2023-10-08", "700"}},
       "in.json: --ttm: Revenues from 2023-01-01 to 2023-09-30 is in no filing, nor are its quarters from 2023-01-01 "
       "on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = Year2023Facts();
    for (const std::vector<std::string>& span : c.spans) Add(facts, span[0], span[1], std::stod(span[2]));
    const FactsRead read = ReadTrailing(FactsFile(facts));
    EXPECT_EQ(Line(read.Error), c.problem);
    EXPECT_TRUE(read.Years.empty());
  }
}

// The balance sheet and the shares of the quarter's end; a figure the last
// year lacks is none in the trailing year either; without a quarter after
// the last year there is no trailing year, and the reason is given.
TEST(TrailingYearTest, TakesTheBalanceSheetOfTheQuarterAndNothingTheYearLacks) {
  std::vector<F> facts = Year2023Facts();
  Add(facts, "2024-01-01", "2024-06-30", 510);
  Add(facts, "2023-01-01", "2023-06-30", 490);
  facts.push_back({"Assets", "", "2024-06-30", 5500, "USD", "10-Q", "2024-08-01"});
  facts.push_back({"LongTermDebtNoncurrent", "", "2024-06-30", 300, "USD", "10-Q", "2024-08-01"});
  facts.push_back({"dei:EntityCommonStockSharesOutstanding", "", "2024-07-25", 42, "shares", "10-Q", "2024-08-01"});
  // A dividend of the quarters, but none of the year: no trailing dividend.
  facts.push_back({"CommonStockDividendsPerShareDeclared", "2024-01-01", "2024-06-30", 1, "USD/shares", "10-Q"});
  const FactsRead read = ReadTrailing(FactsFile(facts));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  ASSERT_EQ(read.Years.size(), 2u);
  const FiscalYear& trailing = read.Years[1];
  EXPECT_EQ(trailing.End, "2024-06-30");
  EXPECT_EQ(trailing.Record.GrossIncome, 1020);
  EXPECT_EQ(trailing.Record.TotalAssets, 5500);
  EXPECT_EQ(trailing.Record.TotalDebt, 300);
  EXPECT_EQ(trailing.Record.SharesOutstanding, 42);
  EXPECT_EQ(MissingOf(trailing),
            "stock_price dividend current_assets current_liabilities stockholder_equity fixed_assets "
            "accounts_receivable inventory income_before_interest_and_taxes interest_expense "
            "preferred_stock_obligation");
  EXPECT_EQ(read.NoTrailing, "");

  const FactsRead none = ReadTrailing(FactsFile(Year2023Facts()));
  ASSERT_TRUE(none.Ok()) << Line(none.Error);
  EXPECT_EQ(none.Years.size(), 1u);
  EXPECT_EQ(none.NoTrailing, "no quarterly report ends after the last fiscal year, 12/31/23");
  // Without --ttm the quarters are read for nothing but the years.
  EXPECT_EQ(Read(FactsFile(facts)).Years.size(), 1u);
}

// Snowflake's first quarter of fiscal 2026: fiscal 2025 plus that quarter
// less the first quarter of fiscal 2025, which its 10-Q repeats; the balance
// sheet of 30 April 2025 and the cover's count of 8 May.
TEST(TrailingYearTest, ReadsTheTrailingYearOfARealFiling) {
  const FactsRead read =
      ReadFacts("snow_facts.json", ContentSource(Fixture("snow_facts.json")), FactsOptions{.Trailing = true});
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  ASSERT_EQ(read.Years.size(), 8u);
  const FiscalYear& trailing = read.Years.back();
  EXPECT_EQ(trailing.Record.DataDate.View(), "4/30/25");
  struct Case {
    double CompanyRecord::*field;
    double value;
  };
  const Case cases[] = {
      {&CompanyRecord::GrossIncome, 3626396000.0 + 1042074000 - 828709000},
      {&CompanyRecord::NetIncome, -1285640000.0 - 430092000 + 316988000},
      {&CompanyRecord::IncomeBeforeInterestAndTaxes, -1456010000.0 - 447257000 + 348572000},
      {&CompanyRecord::InterestExpense, 2759000.0 + 2071000 - 0},
      {&CompanyRecord::TotalAssets, 8157407000},
      {&CompanyRecord::TotalDebt, 2273600000},
      {&CompanyRecord::SharesOutstanding, 333700000},
      {&CompanyRecord::AccountsReceivable, 530517000},
  };
  for (const Case& c : cases) EXPECT_EQ(trailing.Record.*c.field, c.value) << FigureIndex(c.field);

  // --explain names the span of each fact and what is taken off.
  std::ostringstream out;
  ExplainYears(out, read.Years);
  const std::string revenue =
      "4/30/25   gross_income                            3839761000  -       -           -                     the sum "
      "of "
      "the facts below\n"
      "                                                  3626396000  10-K    2025-03-21  0001640147-25-000052  "
      "RevenueFromContractWithCustomerExcludingAssessedTax, 2024-02-01 to 2025-01-31\n"
      "                                                  1042074000  10-Q    2025-05-30  0001640147-25-000110  "
      "RevenueFromContractWithCustomerExcludingAssessedTax, 2025-02-01 to 2025-04-30\n"
      "                                                   828709000  10-Q    2025-05-30  0001640147-25-000110  minus "
      "RevenueFromContractWithCustomerExcludingAssessedTax, 2024-02-01 to 2024-04-30\n";
  EXPECT_NE(out.str().find(revenue), std::string::npos) << out.str();
}
