/*
 * Tests the import that turns a company facts file into fiscal years, from the choice of each fact
 * to the refusal of bad input. Most tests are tables of cases: each builds JSON with FactsFile,
 * reads it with ReadFacts through Read, and compares the record's value as well as the tags it was
 * read from. A net income of a year's length is what makes a year, so the tables add Year2023 to
 * their facts. A value of 0 is ambiguous by itself, which is why origins and the Missing list are
 * checked beside it. One test reads a real filing instead, and the last two cover refusals and
 * caps.
 */
#include "imports/facts_import.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "facts_file.h"
#include "imports/facts_reader.h"
#include "problem_lines.h"

// Snowflake's filings, cut to the tags the import reads: their facts of the
// 10-Ks of fiscal 2021 to 2025 and of two 10-Qs (0001640147-24-000250 of
// fiscal 2025's nine months, 0001640147-25-000110 of fiscal 2026's first
// quarter).
TEST(FactsImportTest, ReadsTheFiscalYearsOfARealFiling) {
  // The fixture's text is a temporary that lives until this statement ends, which covers the whole
  // call of ReadFacts.
  const FactsRead read = ReadFacts("snow_facts.json", ContentSource(Fixture("snow_facts.json")));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  // The years end on 31 January. The first 10-K also gives the equity at
  // 1/31/18, the start of its oldest year, and the 10-Qs their quarters and
  // nine months: none of them is a year of its own.
  std::vector<std::string> dates;
  // Only the dates are gathered, so that a year too many or too few shows up in one comparison of
  // the full list.
  for (const FiscalYear& year : read.Years) dates.push_back(year.Record.DataDate.Str());
  EXPECT_EQ(dates,
            (std::vector<std::string>{"1/31/19", "1/31/20", "1/31/21", "1/31/22", "1/31/23", "1/31/24", "1/31/25"}));
  // Stops the test here if the count is off, because the lines below index up to Years[6] and the
  // date comparison above lets the test go on.
  ASSERT_EQ(read.Years.size(), 7u);
  // End keeps the date as the file writes it, while the record's DataDate holds the same day as
  // 1/31/19.
  EXPECT_EQ(read.Years[0].End, "2019-01-31");
  EXPECT_EQ(read.Years[6].Record.CompanyName.View(), "SNOWFLAKE INC.");

  // A row names its figure by a pointer to the record's member, so one loop can check the value in
  // the record and look up the origin of the same figure with OriginOf.
  struct Case {
    double CompanyRecord::*field;
    double value;
    const char* tag;
    const char* accn;  // the 10-K it comes from: the last one filed of those that give it
  };
  // Fiscal 2025, from the 10-K filed 2025-03-21; the shares from its cover,
  // as of 2025-03-07.
  const Case fiscal2025[] = {
      {&CompanyRecord::GrossIncome, 3626396000, "RevenueFromContractWithCustomerExcludingAssessedTax",
       "0001640147-25-000052"},
      {&CompanyRecord::NetIncome, -1285640000, "NetIncomeLoss", "0001640147-25-000052"},
      {&CompanyRecord::TotalAssets, 9033938000, "Assets", "0001640147-25-000052"},
      {&CompanyRecord::CurrentAssets, 5869372000, "AssetsCurrent", "0001640147-25-000052"},
      {&CompanyRecord::CurrentLiabilities, 3301183000, "LiabilitiesCurrent", "0001640147-25-000052"},
      {&CompanyRecord::StockholderEquity, 2999929000, "StockholdersEquity", "0001640147-25-000052"},
      {&CompanyRecord::FixedAssets, 296393000, "PropertyPlantAndEquipmentNet", "0001640147-25-000052"},
      {&CompanyRecord::AccountsReceivable, 922805000, "AccountsReceivableNetCurrent", "0001640147-25-000052"},
      {&CompanyRecord::InterestExpense, 2759000, "InterestExpenseNonoperating", "0001640147-25-000052"},
      {&CompanyRecord::IncomeBeforeInterestAndTaxes, -1456010000, "OperatingIncomeLoss", "0001640147-25-000052"},
      {&CompanyRecord::PreferredStockObligation, 0, "PreferredStockValue", "0001640147-25-000052"},
      {&CompanyRecord::SharesOutstanding, 334100000, "dei:EntityCommonStockSharesOutstanding", "0001640147-25-000052"},
  };
  // Fiscal 2021: its income statement as the 10-K of fiscal 2023 repeats it
  // (0001640147-23-000030, filed 2023-03-29), its balance sheet as the 10-K of
  // fiscal 2022 does (0001640147-22-000023), and the shares from the cover of
  // its own 10-K, as of 2021-03-01.
  const Case fiscal2021[] = {
      {&CompanyRecord::GrossIncome, 592049000, "RevenueFromContractWithCustomerExcludingAssessedTax",
       "0001640147-23-000030"},
      {&CompanyRecord::NetIncome, -539102000, "NetIncomeLoss", "0001640147-23-000030"},
      {&CompanyRecord::IncomeBeforeInterestAndTaxes, -543937000, "OperatingIncomeLoss", "0001640147-23-000030"},
      {&CompanyRecord::TotalAssets, 5921739000, "Assets", "0001640147-22-000023"},
      {&CompanyRecord::CurrentAssets, 4300652000, "AssetsCurrent", "0001640147-22-000023"},
      {&CompanyRecord::CurrentLiabilities, 789264000, "LiabilitiesCurrent", "0001640147-22-000023"},
      {&CompanyRecord::StockholderEquity, 4936471000, "StockholdersEquity", "0001640147-22-000023"},
      {&CompanyRecord::FixedAssets, 68968000, "PropertyPlantAndEquipmentNet", "0001640147-22-000023"},
      {&CompanyRecord::AccountsReceivable, 294017000, "AccountsReceivableNetCurrent", "0001640147-22-000023"},
      {&CompanyRecord::PreferredStockObligation, 0, "PreferredStockValue", "0001640147-22-000023"},
      {&CompanyRecord::SharesOutstanding, 288700000, "dei:EntityCommonStockSharesOutstanding", "0001640147-21-000073"},
  };
  // The years run from the oldest, so index 6 is the one ending 1/31/25 and index 2 the one ending
  // 1/31/21. Spans let tables of different length, twelve rows and eleven, go through the same
  // loop.
  const std::pair<const FiscalYear*, std::span<const Case>> years[] = {{&read.Years[6], fiscal2025},
                                                                       {&read.Years[2], fiscal2021}};
  for (const auto& [year, cases] : years) {
    SCOPED_TRACE(year->End);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tag);
      EXPECT_EQ(year->Record.*c.field, c.value);
      const FigureOrigin* origin = OriginOf(*year, c.field);
      // OriginOf gives null for a figure that was not found. The test has to stop there, since the
      // next lines read through the pointer.
      ASSERT_NE(origin, nullptr);
      // The figures in these tables come from a single fact each; a sum would list more. Total
      // debt is made of parts and is therefore checked apart, below.
      ASSERT_EQ(origin->Facts.size(), 1u);
      EXPECT_EQ(origin->Facts[0].Tag, c.tag);
      // The value kept with the fact must agree with the one in the record, so the origin can't
      // name one fact while the figure was taken from another.
      EXPECT_EQ(origin->Facts[0].Value, c.value);
      EXPECT_EQ(origin->Facts[0].Form, "10-K");
      EXPECT_EQ(origin->Facts[0].Accn, c.accn);
    }
  }
  // The convertible senior notes of fiscal 2025 are its debt, none due
  // within a year; the 10-K of fiscal 2025 gives fiscal 2024's as 0.
  EXPECT_EQ(read.Years[6].Record.TotalDebt, 2271529000);
  // TagsOf writes the parts in their order, due within a year first, and "none" for the part
  // without a fact.
  EXPECT_EQ(TagsOf(read.Years[6], &CompanyRecord::TotalDebt), "none; ConvertibleDebtNoncurrent");
  // A figure of parts also lists facts on the origin itself, not just inside its parts, so
  // Facts[0] is the convertible notes here although the first part is empty.
  EXPECT_EQ(OriginOf(read.Years[6], &CompanyRecord::TotalDebt)->Facts[0].Accn, "0001640147-25-000052");
  // The 0 alone could also mean that no debt was found; the tags on the next line show that it was
  // filed as 0.
  EXPECT_EQ(read.Years[5].Record.TotalDebt, 0);
  EXPECT_EQ(TagsOf(read.Years[5], &CompanyRecord::TotalDebt), "none; ConvertibleDebtNoncurrent");
  // No inventory, no dividend; in fiscal 2021 neither debt nor interest
  // expense. The price is never in the file.
  EXPECT_EQ(MissingOf(read.Years[6]), "stock_price dividend inventory");
  // PreferredStockObligation is 0 in this year too but was filed, so its key must not turn up
  // here. The keys stand in the order of the Missing list, and a change of that order fails the
  // comparison.
  EXPECT_EQ(MissingOf(read.Years[2]), "stock_price dividend inventory total_debt interest_expense");
  EXPECT_EQ(OriginOf(read.Years[6], &CompanyRecord::NetIncome)->Facts[0].Filed, "2025-03-21");
  // The cover of a 10-K comes 395 days and more after fiscal 2020's end: too late to count.
  EXPECT_EQ(TagsOf(read.Years[1], &CompanyRecord::SharesOutstanding), "");
}

// Each figure from the first step of its chain that has a value, the sums as
// the chains add them, and only the facts of an annual report, of a year's
// length and in the figure's unit.
TEST(FactsImportTest, TakesEachFigureFromTheFirstStepOfItsChain) {
  using R = CompanyRecord;
  // An empty tags text means that the figure must not be found at all, which goes with the value
  // 0. A filed 0 has a tag, as in the last row.
  struct Case {
    const char* name;
    std::vector<F> facts;  // with the net income of 2023
    double R::*field;
    double value;
    const char* tags;
  };
  // The whole of 2023, 364 days when the start is subtracted from the end. Facts with an empty
  // start are instants, as on a balance sheet.
  constexpr std::string_view S = "2023-01-01", E = "2023-12-31";
  // Lengths are the end minus the start. From 2023-03-06 to 2023-12-31 is 300 days and from
  // 2022-11-26 it is 400, both still a year; one day less or more, 299 or 401, is refused. Where
  // several tags are given, the order in the chain decides and not the order in the file:
  // SalesRevenueNet is listed before Revenues, yet the 9 of Revenues is taken. Income before taxes
  // gets the interest added, 15 + 2 = 17, but a filed operating income of 20 is used as it is.
  const Case cases[] = {
      {"first tag of the chain", {{"SalesRevenueNet", S, E, 5}, {"Revenues", S, E, 9}}, &R::GrossIncome, 9, "Revenues"},
      {"last tag of the chain", {{"SalesRevenueGoodsNet", S, E, 4}}, &R::GrossIncome, 4, "SalesRevenueGoodsNet"},
      {"instant", {{"Assets", "", E, 100}, {"Assets", "", "2022-12-31", 90}}, &R::TotalAssets, 100, "Assets"},
      {"instant of another day", {{"Assets", "", "2023-12-30", 100}}, &R::TotalAssets, 0, ""},
      {"equity with minority interest",
       {{"StockholdersEquityIncludingPortionAttributableToNoncontrollingInterest", "", E, 30}},
       &R::StockholderEquity,
       30,
       "StockholdersEquityIncludingPortionAttributableToNoncontrollingInterest"},
      {"receivables", {{"ReceivablesNetCurrent", "", E, 12}}, &R::AccountsReceivable, 12, "ReceivablesNetCurrent"},
      {"inventory",
       {{"InventoryFinishedGoodsAndWorkInProcess", "", E, 8}},
       &R::Inventory,
       8,
       "InventoryFinishedGoodsAndWorkInProcess"},
      {"operating income first",
       {{"OperatingIncomeLoss", S, E, 20},
        {"IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest", S, E, 15},
        {"InterestExpense", S, E, 2}},
       &R::IncomeBeforeInterestAndTaxes,
       20,
       "OperatingIncomeLoss"},
      {"income before taxes plus the year's interest expense",
       {{"IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest", S, E, 15},
        {"InterestExpenseDebt", S, E, 2}},
       &R::IncomeBeforeInterestAndTaxes,
       17,
       "IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest + "
       "InterestExpenseDebt"},
      {"income before taxes without interest",
       {{"IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest", S, E, 15}},
       &R::IncomeBeforeInterestAndTaxes,
       15,
       "IncomeLossFromContinuingOperationsBeforeIncomeTaxesExtraordinaryItemsNoncontrollingInterest"},
      {"interest fallback",
       {{"InterestAndDebtExpense", S, E, 6}, {"InterestExpenseDebt", S, E, 5}},
       &R::InterestExpense,
       6,
       "InterestAndDebtExpense"},
      {"dividend per share",
       {{"CommonStockDividendsPerShareCashPaid", S, E, 0.25, "USD/shares"}},
       &R::Dividend,
       0.25,
       "CommonStockDividendsPerShareCashPaid"},
      {"dividend in dollars is another figure",
       {{"CommonStockDividendsPerShareDeclared", S, E, 1e6}},
       &R::Dividend,
       0,
       ""},
      {"another currency is not read", {{"Assets", "", E, 100, "EUR"}}, &R::TotalAssets, 0, ""},
      {"a quarterly report is not read", {{"Assets", "", E, 100, "USD", "10-Q"}}, &R::TotalAssets, 0, ""},
      {"an amended annual report", {{"Assets", "", E, 100, "USD", "10-K/A"}}, &R::TotalAssets, 100, "Assets"},
      {"a foreign filer's annual report", {{"Assets", "", E, 100, "USD", "20-F"}}, &R::TotalAssets, 100, "Assets"},
      {"a duration for an instant figure", {{"Assets", S, E, 100}}, &R::TotalAssets, 0, ""},
      {"an instant for a duration figure", {{"Revenues", "", E, 9}}, &R::GrossIncome, 0, ""},
      {"200 days are no year", {{"Revenues", "2023-06-14", E, 9}}, &R::GrossIncome, 0, ""},
      {"299 days are no year", {{"Revenues", "2023-03-07", E, 9}}, &R::GrossIncome, 0, ""},
      {"300 days are a year", {{"Revenues", "2023-03-06", E, 9}}, &R::GrossIncome, 9, "Revenues"},
      {"400 days are a year", {{"Revenues", "2022-11-26", E, 9}}, &R::GrossIncome, 9, "Revenues"},
      {"401 days are no year", {{"Revenues", "2022-11-25", E, 9}}, &R::GrossIncome, 0, ""},
      {"a chain skips a tag of the wrong length",
       {{"Revenues", "2023-10-01", E, 3}, {"SalesRevenueNet", S, E, 9}},
       &R::GrossIncome,
       9,
       "SalesRevenueNet"},
      {"preferred stock of 0 is found",
       {{"PreferredStockValue", "", E, 0}},
       &R::PreferredStockObligation,
       0,
       "PreferredStockValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = c.facts;
    // Without this net income the file would have no fiscal year, and the read would be refused
    // before the figure under test could be looked at.
    facts.push_back(Year2023);
    const FactsRead read = Read(FactsFile(facts));
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    // The facts of other lengths and days in the table must not open a second year, and Years[0]
    // is read next.
    ASSERT_EQ(read.Years.size(), 1u);
    EXPECT_EQ(read.Years[0].Record.*c.field, c.value);
    EXPECT_EQ(TagsOf(read.Years[0], c.field), c.tags);
    const std::string missing = MissingOf(read.Years[0]);
    // The key must be in the Missing list exactly when the row has no tags. The row "instant of
    // another day" expects total_assets in it; the row with preferred stock of 0 expects its key
    // to be absent, though both values are 0.
    EXPECT_EQ(missing.find(KeyOf(FigureIndex(c.field))) == std::string::npos, *c.tags != '\0') << missing;
  }
}

// Total debt is the part due within a year plus the part due later, each
// from its own chain, and no amount counts twice: a LongTermDebt that holds
// its current maturities gives only what its parts filed apart do not.
TEST(FactsImportTest, AddsTheTwoPartsOfDebtAndCountsNoAmountTwice) {
  // The facts are just tag and value because debts are instants at one day; the loop fills in the
  // rest.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string_view, double>> facts;  // tag and value at the year's end
    double debt;
    const char* tags;  // due within a year; due later
  };
  // DebtCurrent replaces the sum of the current tags, so 8 is not raised by the 5 and the 3 it
  // holds. LongTermDebt gives up what is already counted: beside LongTermDebtCurrent of 5 it adds
  // 50 - 5 = 45, and with DebtCurrent of 8 the total is 8 + 45 = 53. The subtraction also works
  // the other way, 50 - 45 = 5 due within a year, plus 3 of borrowings and 45 due later, again 53.
  // A result below zero, 40 - 45, is dropped and the part stays "none".
  const Case cases[] = {
      {"current maturities and the rest",
       {{"LongTermDebtCurrent", 5}, {"LongTermDebtNoncurrent", 45}},
       50,
       "LongTermDebtCurrent; LongTermDebtNoncurrent"},
      {"the rest alone", {{"LongTermDebtNoncurrent", 45}}, 45, "none; LongTermDebtNoncurrent"},
      {"current maturities and short-term borrowings",
       {{"LongTermDebtCurrent", 5}, {"ShortTermBorrowings", 3}},
       8,
       "LongTermDebtCurrent + ShortTermBorrowings; none"},
      {"short-term borrowings alone", {{"ShortTermBorrowings", 3}}, 3, "ShortTermBorrowings; none"},
      {"LongTermDebt holds its current maturities: not added to them",
       {{"LongTermDebt", 50}, {"LongTermDebtCurrent", 5}},
       50,
       "LongTermDebtCurrent; LongTermDebt - LongTermDebtCurrent"},
      {"LongTermDebt beside both its parts is not counted",
       {{"LongTermDebt", 50}, {"LongTermDebtNoncurrent", 45}, {"LongTermDebtCurrent", 5}},
       50,
       "LongTermDebtCurrent; LongTermDebtNoncurrent"},
      {"current maturities as LongTermDebt less the rest",
       {{"LongTermDebt", 50}, {"LongTermDebtNoncurrent", 45}, {"ShortTermBorrowings", 3}},
       53,
       "LongTermDebt - LongTermDebtNoncurrent + ShortTermBorrowings; LongTermDebtNoncurrent"},
      {"a LongTermDebt below its rest gives no current maturities",
       {{"LongTermDebt", 40}, {"LongTermDebtNoncurrent", 45}},
       45,
       "none; LongTermDebtNoncurrent"},
      {"DebtCurrent and the rest as LongTermDebt",
       {{"DebtCurrent", 7}, {"LongTermDebt", 40}},
       47,
       "DebtCurrent; LongTermDebt"},
      {"DebtCurrent holds the current maturities and borrowings",
       {{"DebtCurrent", 8}, {"LongTermDebtCurrent", 5}, {"ShortTermBorrowings", 3}, {"LongTermDebtNoncurrent", 45}},
       53,
       "DebtCurrent; LongTermDebtNoncurrent"},
      {"DebtCurrent beside a LongTermDebt that holds its current maturities",
       {{"DebtCurrent", 8}, {"LongTermDebtCurrent", 5}, {"LongTermDebt", 50}},
       53,
       "DebtCurrent; LongTermDebt - LongTermDebtCurrent"},
      {"commercial paper where no short-term borrowings are filed",
       {{"LongTermDebtCurrent", 5}, {"CommercialPaper", 2}, {"LongTermDebtNoncurrent", 45}},
       52,
       "LongTermDebtCurrent + CommercialPaper; LongTermDebtNoncurrent"},
      {"short-term borrowings, which hold the commercial paper",
       {{"LongTermDebtCurrent", 5}, {"ShortTermBorrowings", 3}, {"CommercialPaper", 2}},
       8,
       "LongTermDebtCurrent + ShortTermBorrowings; none"},
      {"convertible notes",
       {{"ConvertibleDebtCurrent", 1}, {"ConvertibleDebtNoncurrent", 2271529000}},
       2271529001,
       "ConvertibleDebtCurrent; ConvertibleDebtNoncurrent"},
      {"convertible notes payable",
       {{"ConvertibleNotesPayableCurrent", 4}, {"ConvertibleLongTermNotesPayable", 20}},
       24,
       "ConvertibleNotesPayableCurrent; ConvertibleLongTermNotesPayable"},
      {"notes payable",
       {{"NotesPayableCurrent", 2}, {"LongTermNotesPayable", 10}},
       12,
       "NotesPayableCurrent; LongTermNotesPayable"},
      {"convertible notes within LongTermDebtNoncurrent are not added",
       {{"LongTermDebtNoncurrent", 45}, {"ConvertibleDebtNoncurrent", 30}},
       45,
       "none; LongTermDebtNoncurrent"},
      {"a debt of 0 is found", {{"ConvertibleDebtNoncurrent", 0}}, 0, "none; ConvertibleDebtNoncurrent"},
      {"leases are no debt",
       {{"FinanceLeaseLiabilityNoncurrent", 9}, {"LongTermDebtAndCapitalLeaseObligations", 30}},
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = {Year2023};
    // The empty start makes each fact an instant; unit, form, filing date and accession number are
    // the defaults of F, so no row depends on which filing came last.
    for (const auto& [tag, value] : c.facts) facts.push_back({tag, "", "2023-12-31", value});
    const FactsRead read = Read(FactsFile(facts));
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    ASSERT_EQ(read.Years.size(), 1u);
    EXPECT_EQ(read.Years[0].Record.TotalDebt, c.debt);
    // The tags are needed beside the sum, since different ways of counting can give the same
    // total: 50 comes out both from 5 + 45 and from LongTermDebt alone. With neither part found
    // the text is empty, not "none; none".
    EXPECT_EQ(TagsOf(read.Years[0], &CompanyRecord::TotalDebt), c.tags);
  }
}

// The shares on the balance sheet at the year's end, else the count on the
// cover of an annual report as of a day up to 200 days after it.
TEST(FactsImportTest, TakesTheSharesOfTheYearsEndOrOfTheCoverSoonAfter) {
  // The rows compare the value alone, and 0 stands for a count that was not accepted.
  struct Case {
    const char* name;
    std::vector<F> facts;
    double shares;
  };
  // The prefix makes FactsFile put the tag under the dei taxonomy instead of us-gaap, where the
  // cover's facts are looked for.
  constexpr std::string_view Cover = "dei:EntityCommonStockSharesOutstanding";
  // The window starts on the year's end itself and closes 200 days after: from 2023-12-31 that is
  // 2024-07-18, as 2024 has a 29 February. Within it the earliest day wins, so 41 of 1 February
  // beats 42 of 1 May although it is listed second. The filing date matters just among covers of
  // the same day, where the amended 43 replaces 41.
  const Case cases[] = {
      {"balance sheet first",
       {{"CommonStockSharesOutstanding", "", "2023-12-31", 40, "shares"}, {Cover, "", "2024-02-01", 41, "shares"}},
       40},
      {"cover of the year's end", {{Cover, "", "2023-12-31", 41, "shares"}}, 41},
      {"cover 200 days after", {{Cover, "", "2024-07-18", 41, "shares"}}, 41},
      {"cover 201 days after", {{Cover, "", "2024-07-19", 41, "shares"}}, 0},
      {"cover before the year's end", {{Cover, "", "2023-12-30", 41, "shares"}}, 0},
      {"the earliest cover",
       {{Cover, "", "2024-05-01", 42, "shares"}, {Cover, "", "2024-02-01", 41, "shares", "10-K", "2024-02-20"}},
       41},
      {"of one day's covers the one filed last",
       {{Cover, "", "2024-02-01", 43, "shares", "10-K/A", "2024-06-01", "0000000001-24-000009"},
        {Cover, "", "2024-02-01", 41, "shares"}},
       43},
      {"a quarterly report's cover is not read", {{Cover, "", "2024-02-01", 41, "shares", "10-Q"}}, 0},
      {"shares in another unit", {{Cover, "", "2024-02-01", 41, "USD"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<F> facts = c.facts;
    facts.push_back(Year2023);
    const FactsRead read = Read(FactsFile(facts));
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    ASSERT_EQ(read.Years.size(), 1u);
    EXPECT_EQ(read.Years[0].Record.SharesOutstanding, c.shares);
  }
}

// A later filing's fact for the same year replaces the first report of it,
// wherever it stands in the file; years come from the dates alone.
TEST(FactsImportTest, TakesTheFactFiledLastAndKnowsAYearByItsDates) {
  // The later or higher filing is listed first in some pairs and second in others, so neither
  // "first wins" nor "last wins" by position would pass. The periods of 2024 fail for different
  // reasons: the first two come from a 10-Q, and the third is in a 10-K but is 183 days long, less
  // than the 300 a year needs.
  const std::vector<F> facts = {
      // Restated by the 10-K a year later, listed first; then amended.
      {"Revenues", "2022-01-01", "2022-12-31", 110, "USD", "10-K", "2024-02-20", "0000000001-24-000001"},
      {"Revenues", "2022-01-01", "2022-12-31", 100, "USD", "10-K", "2023-02-20", "0000000001-23-000001"},
      {"Assets", "", "2022-12-31", 500, "USD", "10-K", "2023-02-20", "0000000001-23-000001"},
      {"Assets", "", "2022-12-31", 505, "USD", "10-K/A", "2023-05-02", "0000000001-23-000007"},
      // Two filings of one day: the accession number decides.
      {"Assets", "", "2023-12-31", 601, "USD", "10-K", "2024-02-20", "0000000001-24-000002"},
      {"Assets", "", "2023-12-31", 600, "USD", "10-K", "2024-02-20", "0000000001-24-000001"},
      // Both years' net income, listed newest first; the 10-K of 2023 gives 2022 as a comparative.
      {"NetIncomeLoss", "2023-01-01", "2023-12-31", 7},
      {"NetIncomeLoss", "2022-01-01", "2022-12-31", 6, "USD", "10-K", "2024-02-20"},
      {"NetIncomeLoss", "2022-01-01", "2022-12-31", 5, "USD", "10-K", "2023-02-20", "0000000001-23-000001"},
      // A quarter and the first nine months of 2024, reported in a 10-Q,
      // and a half year in a 10-K: none of them is a year.
      {"NetIncomeLoss", "2024-01-01", "2024-03-31", 2, "USD", "10-Q", "2024-05-01"},
      {"NetIncomeLoss", "2024-01-01", "2024-09-30", 4, "USD", "10-Q", "2024-11-01"},
      {"NetIncomeLoss", "2024-07-01", "2024-12-31", 3},
  };
  const FactsRead read = Read(FactsFile(facts));
  ASSERT_TRUE(read.Ok()) << Line(read.Error);
  // Three more net incomes end in 2024, and none may add a third year.
  ASSERT_EQ(read.Years.size(), 2u);
  // The years come out oldest first, although the file lists the net income of 2023 before that of
  // 2022.
  const FiscalYear &y2022 = read.Years[0], &y2023 = read.Years[1];
  EXPECT_EQ(y2022.Record.DataDate.View(), "12/31/22");
  EXPECT_EQ(y2023.Record.DataDate.View(), "12/31/23");
  // Both filings give the same period; 110 was filed on 2024-02-20 and 100 a year earlier, so the
  // restated amount stands.
  EXPECT_EQ(y2022.Record.GrossIncome, 110);
  EXPECT_EQ(OriginOf(y2022, &CompanyRecord::GrossIncome)->Facts[0].Filed, "2024-02-20");
  EXPECT_EQ(y2022.Record.NetIncome, 6);
  EXPECT_EQ(y2022.Record.TotalAssets, 505);
  EXPECT_EQ(OriginOf(y2022, &CompanyRecord::TotalAssets)->Facts[0].Form, "10-K/A");
  // The filing dates are equal, so the accession number ending in 000002 wins over 000001, though
  // its fact is listed first.
  EXPECT_EQ(y2023.Record.TotalAssets, 601);
  EXPECT_EQ(OriginOf(y2023, &CompanyRecord::TotalAssets)->Facts[0].Accn, "0000000001-24-000002");
  EXPECT_EQ(y2023.Record.GrossIncome, 0);  // no year borrows another's figure
  EXPECT_EQ(y2023.Record.NetIncome, 7);
}

// The texts: the name as the code page shows it, and the years' dates in
// the record's M/D/YY.
TEST(FactsImportTest, WritesTheNameAndDatesAsTheRecordHoldsThem) {
  struct Case {
    const char* name;
    std::string entityName;  // JSON
    std::string_view start, end;
    const char* wantName;
    const char* wantDate;
  };
  // The name is cut at 25 characters, which drops the last "l" of International and the rest. A
  // character the code page lacks becomes "?", and so does the escape control character, while the
  // printable "[31m" after it stays. The dates lose their leading zeros, 1999-01-09 giving 1/9/99,
  // and 2068 is the last year that two digits can stand for.
  const Case cases[] = {
      {"plain", "\"Acme Corp\"", "2004-07-01", "2005-06-30", "Acme Corp", "6/30/05"},
      {"cut to 25", "\"Acme Widgets International Holdings\"", "2023-01-01", "2023-12-31", "Acme Widgets Internationa",
       "12/31/23"},
      {"glyphs of the code page", "\"Soci\\u00e9t\\u00e9 \\u65e5\"", "1998-01-10", "1999-01-09", "Soci\x82t\x82 ?",
       "1/9/99"},
      {"no control character", "\"A\\u001b[31mB\"", "2068-01-01", "2068-12-31", "A?[31mB", "12/31/68"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = FactsFile({{"NetIncomeLoss", c.start, c.end, 1}});
    // The 9 characters replaced are the seven of Test Co and its two quotes, since entityName
    // brings its own.
    json.replace(json.find("\"Test Co\""), 9, c.entityName);
    const FactsRead read = Read(json);
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    ASSERT_EQ(read.Years.size(), 1u);
    EXPECT_EQ(read.Years[0].Record.CompanyName.View(), c.wantName);
    EXPECT_EQ(read.Years[0].Record.DataDate.View(), c.wantDate);
  }
}

// Every input that gives no years says what is wrong in one line naming the
// file, and gives nothing else.
TEST(FactsImportTest, RefusesWhatIsNoCompanysFactsFile) {
  const std::string year = FactsFile({Year2023});
  // Each call changes a fresh copy of the valid file at the first match, so a row has a single
  // defect. The text to replace must occur exactly as FactsFile writes it: if its layout changes,
  // find gives npos and replace throws.
  const auto with = [&year](std::string_view from, std::string_view to) {
    std::string json = year;
    json.replace(json.find(from), from.size(), to);
    return json;
  };
  // An empty problem means that the row must be refused but its message is left open.
  struct Case {
    const char* name;
    std::string input;
    const char* problem;
  };
  // Columns count from 1 and point at the offending byte. In the second line of the broken JSON
  // the "]" is byte 12. For the long string 26 bytes come before the text, so the first byte over
  // the cap of 65536 is at 26 + 65537 = 65563; for the long number it is 8 + 65 = 73. Two amounts
  // of 1.5e38 are each in range but their sum, 3e38, is not: inside one chain the message names
  // the tag, and between the parts of debt it names total_debt.
  const Case cases[] = {
      {"empty", " \n", "in.json: is empty"},
      {"blanks past a buffer, then nothing", "\xEF\xBB\xBF" + std::string(100'000, ' '), "in.json: is empty"},
      {"not JSON", "cik,name\n1,Acme\n", "in.json: not valid JSON at line 1, column 1"},
      {"broken JSON", "{\"cik\": 1,\n \"facts\": {]}", "in.json: not valid JSON at line 2, column 12"},
      // The place is the byte the reader stopped at, wherever the input ends,
      // lines ending as any system ends them.
      {"broken at the very end", "{\"cik\": 1, \"facts\": {1", "in.json: not valid JSON at line 1, column 22"},
      {"lines ended by CR alone", "{\"cik\": 1,\r\"facts\": {]}", "in.json: not valid JSON at line 2, column 11"},
      {"broken before a number grows too long", "{\"cik\": 1x" + std::string(70, '1') + "}",
       "in.json: not valid JSON at line 1, column 10"},
      {"cut short", year.substr(0, year.size() / 2), ""},  // where is the fixture's own affair
      {"an array", "[{\"cik\": 1}]", "in.json: not a company facts file: no \"cik\" and \"facts\" of one company"},
      {"a number", "17", "in.json: not a company facts file: no \"cik\" and \"facts\" of one company"},
      {"no cik", with("\"cik\": 1234", "\"id\": 1234"),
       "in.json: not a company facts file: no \"cik\" and \"facts\" of one company"},
      {"facts not an object", "{\"cik\": 1, \"facts\": []}",
       "in.json: not a company facts file: no \"cik\" and \"facts\" of one company"},
      {"IFRS filer", Fixture("lpa_facts.json"),
       "in.json: no us-gaap facts: the company reports under IFRS (ifrs-full), which this import does not read"},
      {"no us-gaap", "{\"cik\": \"0000001234\", \"facts\": {\"dei\": {}}}", "in.json: no us-gaap facts"},
      {"no annual report", FactsFile({{"NetIncomeLoss", "2023-01-01", "2023-12-31", 7, "USD", "10-Q"}}),
       "in.json: no fiscal year: no annual report in it gives a year's net income"},
      {"no year's net income", FactsFile({{"Assets", "", "2023-12-31", 7}}),
       "in.json: no fiscal year: no annual report in it gives a year's net income"},
      {"end not a date", with("\"end\": \"2023-12-31\"", "\"end\": \"2023-12-32\""),
       "in.json: NetIncomeLoss: a 10-K fact whose \"end\" is not a date (YYYY-MM-DD)"},
      {"start not a date", with("\"start\": \"2023-01-01\"", "\"start\": \"1/1/23\""),
       "in.json: NetIncomeLoss: a 10-K fact whose \"start\" is not a date (YYYY-MM-DD)"},
      {"filed missing", with("\"filed\": \"2024-02-20\"", "\"x\": 0"),
       "in.json: NetIncomeLoss: a 10-K fact whose \"filed\" is not a date (YYYY-MM-DD)"},
      {"accn missing", with("\"accn\": \"0000000001-24-000001\"", "\"accn\": null"),
       "in.json: NetIncomeLoss: a 10-K fact without an accession number (\"accn\")"},
      {"value a text", with("\"val\": 7", "\"val\": \"7\""),
       "in.json: NetIncomeLoss: a 10-K fact whose \"val\" is not a number"},
      {"value out of range", with("\"val\": 7", "\"val\": 1e39"),
       "in.json: NetIncomeLoss: a 10-K fact whose \"val\" is outside the six-byte range"},
      {"sum out of range",
       FactsFile({Year2023,
                  {"LongTermDebtCurrent", "", "2023-12-31", 1.5e38},
                  {"ShortTermBorrowings", "", "2023-12-31", 1.5e38}}),
       "in.json: LongTermDebtCurrent: the sum for 2023-12-31 is outside the six-byte range"},
      {"sum of parts out of range",
       FactsFile({Year2023,
                  {"LongTermDebtCurrent", "", "2023-12-31", 1.5e38},
                  {"LongTermDebtNoncurrent", "", "2023-12-31", 1.5e38}}),
       "in.json: total_debt: the sum for 2023-12-31 is outside the six-byte range"},
      {"year beyond the Data Date", FactsFile({{"NetIncomeLoss", "2069-01-01", "2069-12-31", 7}}),
       "in.json: the period ending 2069-12-31 lies outside the years 1969 to 2068"},
      {"deep",
       [] {
         // Builds 40 nested objects around a 1 and closes them properly. The JSON is valid, so the
         // limit of 32 levels is the one thing it can fail on.
         std::string deep;
         for (int i = 0; i < 40; ++i) deep += "{\"x\": ";
         return deep + "1" + std::string(40, '}');
       }(),
       "in.json: nested deeper than 32 levels"},
      {"long string", "{\"cik\": 1, \"entityName\": \"" + std::string(MaxFactsStringBytes + 1, 'x') + "\"}",
       "in.json: a string longer than 65536 bytes at line 1, column 65563"},
      {"long number", "{\"cik\": " + std::string(MaxFactsNumberBytes + 1, '1') + "}",
       "in.json: a number longer than 64 characters at line 1, column 73"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FactsRead read = Read(c.input);
    EXPECT_FALSE(read.Ok());
    // A refused file must not hand over years that were read before the error was met.
    EXPECT_TRUE(read.Years.empty());
    // The row that cuts the file in half has no fixed message, because the place of the break
    // moves with the layout of FactsFile. Its other checks still run.
    if (*c.problem != '\0') {
      EXPECT_EQ(Line(read.Error), c.problem);
    }
    // Checked for the open message too, as the problem has to fit on one line whatever the input
    // holds.
    EXPECT_EQ(Line(read.Error).find('\n'), std::string::npos);
  }
}

// A hostile input is refused at a cap instead of growing without end.
TEST(FactsImportTest, StopsAtTheCapsOfFactsAndInput) {
  // Written by hand with just the keys a fact needs, which keeps a file of this many facts small.
  std::string json = "{\"cik\": 1, \"facts\": {\"us-gaap\": {\"Assets\": {\"units\": {\"USD\": [";
  // The loop runs to the cap inclusive and so writes one fact too many. They are identical in tag,
  // date and filing, which means that repeated facts count towards the cap as well.
  for (std::size_t i = 0; i <= MaxFactsKept; ++i)
    json += std::string(i == 0 ? "" : ",") +
            "{\"end\":\"2023-12-31\",\"val\":1,\"accn\":\"a\",\"form\":\"10-K\",\"filed\":\"2024-01-01\"}";
  json += "]}}}}}";
  // The file has no net income either, yet the error is the cap: it is met while reading, before
  // the years are looked for.
  EXPECT_EQ(Line(Read(json).Error),
            "in.json: more than 100000 facts of annual and quarterly reports under the tags read");

  // An empty optional is how a source reports that reading failed. This one does so on its first
  // call, so the import must give that error and not take the input for an empty file, which has a
  // message of its own.
  const FactsRead unreadable = ReadFacts("in.json", [](std::span<char>) -> std::optional<std::size_t> { return {}; });
  EXPECT_EQ(Line(unreadable.Error), "in.json: cannot be read");
}
