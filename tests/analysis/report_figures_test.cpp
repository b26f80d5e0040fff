#include "analysis/report_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report_columns.h"
#include "record/record_exchange.h"
#include "support/worked_example.h"

// One field of the worked example 0 at a time, and what each rule makes of
// it. The report's rule shows 0 wherever a tested operand is 0, earnings and
// book value per share carrying their tests into the figures built on them,
// the reinvestment rate testing the book value only and the quick ratio the
// current liabilities only. Exported data has no value only where a division
// by zero stands, directly or in a per-share figure the formula is built on.
// So the two rules agree on every value, and the report shows 0 exactly where
// exported data has none or has 0.
TEST(ReportFiguresTest, AZeroFieldShowsAsZeroOnTheReportAndNullOnlyWhereItIsADivisor) {
  struct Case {
    const char* field;
    double CompanyRecord::*zeroed;
    std::vector<std::string> shownAsZero, null;  // in the report's order
  };
  const Case cases[] = {
      {"nothing", nullptr, {}, {}},
      {"StockPrice",
       &CompanyRecord::StockPrice,
       {"current_price", "price_to_earnings", "price_to_sales", "dividend_yield_pct", "price_to_dividend",
        "earnings_yield_pct", "price_to_book_value", "market_value_millions"},
       {"dividend_yield_pct", "earnings_yield_pct"}},
      {"Dividend",
       &CompanyRecord::Dividend,
       {"current_dividend", "dividend_yield_pct", "price_to_dividend", "dividend_payout_ratio_pct"},
       {"price_to_dividend"}},
      {"SharesOutstanding",
       &CompanyRecord::SharesOutstanding,
       {"price_to_earnings", "price_to_sales", "earnings_yield_pct", "price_to_book_value", "earnings_per_share",
        "dividend_payout_ratio_pct", "book_value_per_share", "sales_per_share", "market_value_millions",
        "reinvestment_rate_pct"},
       {"price_to_earnings", "earnings_yield_pct", "price_to_book_value", "earnings_per_share",
        "dividend_payout_ratio_pct", "book_value_per_share", "sales_per_share", "reinvestment_rate_pct"}},
      {"GrossIncome",
       &CompanyRecord::GrossIncome,
       {"price_to_sales", "sales_per_share", "profit_margin_pct", "avg_collection_period", "fixed_asset_turnover",
        "total_asset_turnover", "inventory_turnover"},
       {"price_to_sales", "profit_margin_pct", "avg_collection_period"}},
      {"NetIncome",
       &CompanyRecord::NetIncome,
       {"price_to_earnings", "earnings_yield_pct", "earnings_per_share", "dividend_payout_ratio_pct",
        "profit_margin_pct", "return_on_investments_pct", "return_on_equity_pct"},
       {"price_to_earnings", "dividend_payout_ratio_pct"}},
      {"TotalAssets",
       &CompanyRecord::TotalAssets,
       {"return_on_investments_pct", "total_asset_turnover", "debt_to_total_assets_pct"},
       {"return_on_investments_pct", "total_asset_turnover", "debt_to_total_assets_pct"}},
      {"CurrentAssets", &CompanyRecord::CurrentAssets, {"current_ratio"}, {}},
      {"CurrentLiabilities",
       &CompanyRecord::CurrentLiabilities,
       {"current_ratio", "quick_ratio"},
       {"current_ratio", "quick_ratio"}},
      {"StockholderEquity",
       &CompanyRecord::StockholderEquity,
       {"price_to_book_value", "book_value_per_share", "return_on_equity_pct", "reinvestment_rate_pct",
        "debt_to_equity_pct"},
       {"price_to_book_value", "return_on_equity_pct", "reinvestment_rate_pct", "debt_to_equity_pct"}},
      {"FixedAssets", &CompanyRecord::FixedAssets, {"fixed_asset_turnover"}, {"fixed_asset_turnover"}},
      {"AccountsReceivable", &CompanyRecord::AccountsReceivable, {"avg_collection_period"}, {}},
      {"Inventory", &CompanyRecord::Inventory, {"inventory_turnover"}, {"inventory_turnover"}},
      {"TotalDebt", &CompanyRecord::TotalDebt, {"debt_to_total_assets_pct", "debt_to_equity_pct"}, {}},
      {"IncomeBeforeInterestAndTaxes", &CompanyRecord::IncomeBeforeInterestAndTaxes, {"times_interest_earned"}, {}},
      {"InterestExpense", &CompanyRecord::InterestExpense, {"times_interest_earned"}, {"times_interest_earned"}},
      {"PreferredStockObligation", &CompanyRecord::PreferredStockObligation, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CompanyRecord r = WorkedRecord();
    if (c.zeroed != nullptr) r.*c.zeroed = 0;
    std::vector<std::string> shownAsZero, null;
    for (const ReportFigure& f : ReportFigures) {
      const std::optional<double> shown = f.Value(r, Rule::Report);
      ASSERT_TRUE(shown.has_value()) << f.Key;
      if (*shown == 0) shownAsZero.emplace_back(f.Key);
      const std::optional<double> exported = f.Value(r, Rule::Export);
      if (!exported) null.emplace_back(f.Key);
      EXPECT_EQ(*shown, exported.value_or(0)) << f.Key;
    }
    EXPECT_EQ(shownAsZero, c.shownAsZero);
    EXPECT_EQ(null, c.null);
  }
}

// A zero the report tests but no formula divides by: a zero numerator gives
// 0, and a zero that is subtracted is computed through, under both rules.
TEST(ReportFiguresTest, AZeroThatIsNoDivisorIsComputedThrough) {
  struct Case {
    const char* name;
    double CompanyRecord::*zeroed;
    const char* key;
    double shown, exported;
  };
  const Case cases[] = {
      {"no inventory: quick ratio is current assets / current liabilities", &CompanyRecord::Inventory, "quick_ratio", 2,
       2},
      {"no current assets: quick ratio is -inventory / current liabilities", &CompanyRecord::CurrentAssets,
       "quick_ratio", -40.0 / 60.0, -40.0 / 60.0},
      {"no debt: debt to total assets", &CompanyRecord::TotalDebt, "debt_to_total_assets_pct", 0, 0},
      {"no debt: debt to equity", &CompanyRecord::TotalDebt, "debt_to_equity_pct", 0, 0},
      {"no dividend: dividend yield", &CompanyRecord::Dividend, "dividend_yield_pct", 0, 0},
      {"no dividend: payout ratio", &CompanyRecord::Dividend, "dividend_payout_ratio_pct", 0, 0},
      {"no dividend: reinvestment rate is EPS / BVPS * 100", &CompanyRecord::Dividend, "reinvestment_rate_pct", 25, 25},
      {"no net income: earnings per share", &CompanyRecord::NetIncome, "earnings_per_share", 0, 0},
      {"no net income: earnings yield", &CompanyRecord::NetIncome, "earnings_yield_pct", 0, 0},
      {"no net income: reinvestment rate -dividend / BVPS * 100", &CompanyRecord::NetIncome, "reinvestment_rate_pct",
       -20, -20},
      {"no price: price to earnings", &CompanyRecord::StockPrice, "price_to_earnings", 0, 0},
      {"no shares: price to sales", &CompanyRecord::SharesOutstanding, "price_to_sales", 0, 0},
      {"no shares: market value", &CompanyRecord::SharesOutstanding, "market_value_millions", 0, 0},
      {"no equity: book value per share", &CompanyRecord::StockholderEquity, "book_value_per_share", 0, 0},
      {"no receivables: collection period", &CompanyRecord::AccountsReceivable, "avg_collection_period", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompanyRecord r = WorkedRecord();
    r.*c.zeroed = 0;
    const ReportFigure* figure = nullptr;
    for (const ReportFigure& f : ReportFigures)
      if (f.Key == c.key) figure = &f;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->Value(r, Rule::Report), c.shown);
    EXPECT_EQ(figure->Value(r, Rule::Export), c.exported);
  }
}

// Every key the export writes for a number and every key of the report name
// a figure; a stored number is the record's own, and texts are no figures.
TEST(ReportFiguresTest, AKeyNamesAReportFigureOrAStoredNumber) {
  const CompanyRecord r = WorkedRecord();
  struct Case {
    const char* key;
    std::optional<double> want;
    const char* label = "";
  };
  const Case cases[] = {
      {"current_price", 50, "Current Price"},        {"market_value_millions", 50 * 10 / 1e6, "Market Value $mill"},
      {"debt_to_equity_pct", 150, "Debt To Equity"}, {"stock_price", 50, "Stock Price"},
      {"total_assets", 400, "Total Assets"},         {"preferred_stock_obligation", 1, "Preferred Stock Obligation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<ExportedFigure> figure = ExportedFigureNamed(c.key);
    ASSERT_TRUE(figure.has_value());
    EXPECT_EQ(figure->Key, c.key);
    EXPECT_EQ(figure->Value(r), c.want);
    EXPECT_EQ(figure->Title(), c.label);
  }
  for (const char* notAFigure : {"file", "name", "ticker", "date", "", "Total_Assets", "colour"})
    EXPECT_FALSE(ExportedFigureNamed(notAFigure).has_value()) << notAFigure;

  // Every stored number has a title of its own, as a person reads it.
  for (const RecordColumn& column : RecordColumns)
    if (column.Is == RecordColumn::Kind::Number) {
      const std::string_view label = ExportedFigureNamed(column.Key)->Title();
      EXPECT_TRUE(!label.empty() && label != column.Key && label.front() >= 'A' && label.front() <= 'Z') << label;
    }

  CompanyRecord noShares = r;
  noShares.SharesOutstanding = 0;
  EXPECT_EQ(ExportedFigureNamed("earnings_per_share")->Value(noShares), std::nullopt);  // the csv rule
  EXPECT_EQ(ReportFigureKeys().size(), ReportFigures.size() + ScreenerFigures.size());
}

// A key that named two columns would give a csv two columns of one name and
// let --sort or --figures pick the wrong one; a figure without a short title
// would head its table column with nothing.
TEST(ReportFiguresTest, EachKeyNamesOneColumnAndEachFigureHasItsTitles) {
  std::vector<std::string_view> keys;
  for (const ReportText& text : ReportTexts) keys.push_back(text.Key);
  for (const ReportFigure& f : ReportFigures) {
    SCOPED_TRACE(f.Key);
    keys.push_back(f.Key);
    EXPECT_FALSE(f.Short.empty());
    EXPECT_FALSE(f.Title().empty());
    EXPECT_NE(f.Title().back(), ' ');
    EXPECT_GE(f.Compute.Arity(), 1u);
    ASSERT_NE(f.Compute.Arithmetic, nullptr);
    const std::optional<ReportColumn> column = ReportColumnNamed(f.Key);
    ASSERT_TRUE(column.has_value());
    ASSERT_TRUE(column->Figure.has_value());
    EXPECT_EQ(column->Figure->Report, &f);
    EXPECT_EQ(column->Short(), f.Short);
  }
  for (const RecordColumn& column : RecordColumns)
    if (column.Is == RecordColumn::Kind::Number) keys.push_back(column.Key);
  std::vector<std::string_view> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const ReportText& text : ReportTexts) {
    SCOPED_TRACE(text.Key);
    const std::optional<ReportColumn> column = ReportColumnNamed(text.Key);
    ASSERT_TRUE(column.has_value());
    EXPECT_EQ(column->Text, &text);
  }
}

namespace {

// The worked example's next year, the one before it the worked example
// itself: sales 200 to 250, net income 25 to 36, shares 10 to 12 (so EPS
// 2.5 to 3 and book value per share 10 to 10), debt 150 to 100, current
// assets 120 to 150.
CompanyRecord NextYear() {
  CompanyRecord r = WorkedRecord();
  r.DataDate = "12/31/90";
  r.GrossIncome = 250;
  r.NetIncome = 36;
  r.SharesOutstanding = 12;
  r.StockholderEquity = 120;
  r.TotalDebt = 100;
  r.CurrentAssets = 150;
  return r;
}

std::optional<double> Screener(std::string_view key, const CompanyRecord& latest, const CompanyRecord* before) {
  const std::optional<ExportedFigure> figure = ExportedFigureNamed(key);
  EXPECT_TRUE(figure && figure->Screener != nullptr) << key;
  return figure ? figure->Value(latest, before) : std::nullopt;
}

}  // namespace

// Each figure worked out by hand: growth is the change from the period
// before relative to its size, so that a loss that shrinks is a rise.
TEST(ReportFiguresTest, ScreenerFiguresOfTheLatestPeriodAgainstTheOneBefore) {
  using F = std::optional<double>;
  constexpr F None = std::nullopt;
  const CompanyRecord worked = WorkedRecord(), next = NextYear();
  CompanyRecord lossBefore = WorkedRecord();
  lossBefore.NetIncome = -24;  // EPS -1
  lossBefore.SharesOutstanding = 24;
  CompanyRecord noSalesBefore = WorkedRecord();
  noSalesBefore.GrossIncome = 0;
  CompanyRecord noEquity = NextYear();
  noEquity.StockholderEquity = -5;
  CompanyRecord noShares = NextYear();
  noShares.SharesOutstanding = 0;
  struct Case {
    const char* name;
    const CompanyRecord& latest;
    const CompanyRecord* before;
    F revenue, netIncome, eps, graham, score;
  };
  const Case cases[] = {
      // 25%, 44%, 20%; sqrt(22.5 * 3 * 10); every test but the shares.
      {"a year on", next, &worked, 25, 44, 20, std::sqrt(675.0), 5},
      {"one period alone", next, nullptr, None, None, None, std::sqrt(675.0), None},
      // (36 - -24) / 24 and (3 - -1) / 1; fewer shares than before.
      {"from a loss", next, &lossBefore, 25, 250, 400, std::sqrt(675.0), 6},
      {"from no sales", next, &noSalesBefore, None, 44, 20, std::sqrt(675.0), 5},
      {"into negative equity", noEquity, &worked, 25, 44, 20, None, 5},
      // No EPS and no book value per share; no shares is not more shares.
      {"into no shares", noShares, &worked, 25, 44, None, None, 6},
      {"the same year", worked, &worked, 0, 0, 0, std::sqrt(562.5), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Screener("revenue_growth_pct", c.latest, c.before), c.revenue);
    EXPECT_EQ(Screener("net_income_growth_pct", c.latest, c.before), c.netIncome);
    EXPECT_EQ(Screener("eps_growth_pct", c.latest, c.before), c.eps);
    EXPECT_EQ(Screener("graham_number", c.latest, c.before), c.graham);
    EXPECT_EQ(Screener("f_score_6", c.latest, c.before), c.score);
  }
}

// From a year that passes all six tests, each change that fails one; a
// test whose ratio cannot be computed is not passed.
TEST(ReportFiguresTest, TheSixTestScoreGivesAPointForEachTestPassed) {
  CompanyRecord strong = NextYear();
  strong.SharesOutstanding = 10;  // not increased: book value per share 12
  struct Case {
    const char* name;
    void (*change)(CompanyRecord& latest, CompanyRecord& before);
    double score;
  };
  const Case cases[] = {
      {"all six", [](CompanyRecord&, CompanyRecord&) {}, 6},
      {"a loss: no return on assets, and it fell", [](CompanyRecord& l, CompanyRecord&) { l.NetIncome = -4; }, 4},
      {"return on assets above 0 but down", [](CompanyRecord& l, CompanyRecord&) { l.NetIncome = 20; }, 5},
      {"more debt to assets", [](CompanyRecord& l, CompanyRecord&) { l.TotalDebt = 200; }, 5},
      {"the same debt to assets", [](CompanyRecord& l, CompanyRecord&) { l.TotalDebt = 150; }, 5},
      {"a lower current ratio", [](CompanyRecord& l, CompanyRecord&) { l.CurrentAssets = 90; }, 5},
      {"no current liabilities before", [](CompanyRecord&, CompanyRecord& b) { b.CurrentLiabilities = 0; }, 5},
      {"more shares", [](CompanyRecord& l, CompanyRecord&) { l.SharesOutstanding = 11; }, 5},
      {"fewer shares", [](CompanyRecord& l, CompanyRecord&) { l.SharesOutstanding = 9; }, 6},
      {"a lower asset turnover", [](CompanyRecord& l, CompanyRecord&) { l.GrossIncome = 150; }, 5},
      // Return on assets, its rise, debt to assets and turnover all divide by it.
      {"no total assets", [](CompanyRecord& l, CompanyRecord&) { l.TotalAssets = 0; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompanyRecord latest = strong, before = WorkedRecord();
    c.change(latest, before);
    EXPECT_EQ(Screener("f_score_6", latest, &before), c.score);
  }
}

// A price multiple whose base is below zero has no meaning; with no base
// it has no value, which is another matter.
TEST(ReportFiguresTest, APriceMultipleOfANegativeBaseIsNotMeaningful) {
  struct Case {
    const char* name;
    double CompanyRecord::*field;
    double value;
    std::vector<std::string> notMeaningful;
  };
  const Case cases[] = {
      {"the worked example", nullptr, 0, {}},
      {"a loss", &CompanyRecord::NetIncome, -25, {"price_to_earnings"}},
      {"negative equity", &CompanyRecord::StockholderEquity, -100, {"price_to_book_value"}},
      {"negative sales", &CompanyRecord::GrossIncome, -200, {"price_to_sales"}},
      {"a negative dividend", &CompanyRecord::Dividend, -2, {"price_to_dividend"}},
      {"no earnings", &CompanyRecord::NetIncome, 0, {}},
      {"a negative price over positive bases", &CompanyRecord::StockPrice, -50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompanyRecord r = WorkedRecord();
    if (c.field != nullptr) r.*c.field = c.value;
    std::vector<std::string> notMeaningful;
    for (const ExportedFigure& f : ReportFigureKeys())
      if (!f.Meaningful(r)) notMeaningful.emplace_back(f.Key);
    EXPECT_EQ(notMeaningful, c.notMeaningful);
  }
}
