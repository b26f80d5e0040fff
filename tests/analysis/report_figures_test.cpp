#include "analysis/report_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/worked_example.h"

// Which figures cannot be computed when one field of the record is 0. Earnings
// and book value per share carry their guards into the figures built on them;
// the reinvestment rate guards the book value only.
TEST(ReportFiguresTest, AZeroFieldLeavesExactlyTheFiguresBuiltOnItUndefined) {
  struct Case {
    const char* field;
    double CompanyRecord::*zeroed;
    std::vector<std::string> undefined;  // in the report's order
  };
  const Case cases[] = {
      {"nothing", nullptr, {}},
      {"StockPrice",
       &CompanyRecord::StockPrice,
       {"price_to_earnings", "price_to_sales", "dividend_yield_pct", "price_to_dividend", "earnings_yield_pct",
        "price_to_book_value", "market_value_millions"}},
      {"Dividend", &CompanyRecord::Dividend, {"dividend_yield_pct", "price_to_dividend", "dividend_payout_ratio_pct"}},
      {"SharesOutstanding",
       &CompanyRecord::SharesOutstanding,
       {"price_to_earnings", "price_to_sales", "earnings_yield_pct", "price_to_book_value", "earnings_per_share",
        "dividend_payout_ratio_pct", "book_value_per_share", "sales_per_share", "market_value_millions",
        "reinvestment_rate_pct"}},
      {"GrossIncome",
       &CompanyRecord::GrossIncome,
       {"price_to_sales", "sales_per_share", "profit_margin_pct", "avg_collection_period", "fixed_asset_turnover",
        "total_asset_turnover", "inventory_turnover"}},
      {"NetIncome",
       &CompanyRecord::NetIncome,
       {"price_to_earnings", "earnings_yield_pct", "earnings_per_share", "dividend_payout_ratio_pct",
        "profit_margin_pct", "return_on_investments_pct", "return_on_equity_pct"}},
      {"TotalAssets",
       &CompanyRecord::TotalAssets,
       {"return_on_investments_pct", "total_asset_turnover", "debt_to_total_assets_pct"}},
      {"CurrentAssets", &CompanyRecord::CurrentAssets, {"current_ratio", "quick_ratio"}},
      {"CurrentLiabilities", &CompanyRecord::CurrentLiabilities, {"current_ratio", "quick_ratio"}},
      {"StockholderEquity",
       &CompanyRecord::StockholderEquity,
       {"price_to_book_value", "book_value_per_share", "return_on_equity_pct", "reinvestment_rate_pct",
        "debt_to_equity_pct"}},
      {"FixedAssets", &CompanyRecord::FixedAssets, {"fixed_asset_turnover"}},
      {"AccountsReceivable", &CompanyRecord::AccountsReceivable, {"avg_collection_period"}},
      {"Inventory", &CompanyRecord::Inventory, {"quick_ratio", "inventory_turnover"}},
      {"TotalDebt", &CompanyRecord::TotalDebt, {"debt_to_total_assets_pct", "debt_to_equity_pct"}},
      {"IncomeBeforeInterestAndTaxes", &CompanyRecord::IncomeBeforeInterestAndTaxes, {"times_interest_earned"}},
      {"InterestExpense", &CompanyRecord::InterestExpense, {"times_interest_earned"}},
      {"PreferredStockObligation", &CompanyRecord::PreferredStockObligation, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CompanyRecord r = WorkedRecord();
    if (c.zeroed != nullptr) r.*c.zeroed = 0;
    std::vector<std::string> undefined;
    for (const ReportFigure& f : ReportFigures)
      if (!f.Value(r)) undefined.emplace_back(f.Key);
    EXPECT_EQ(undefined, c.undefined);
  }
}
