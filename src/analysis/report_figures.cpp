#include "analysis/report_figures.h"

#include <vector>

#include "analysis/ratios.h"
#include "record/record_exchange.h"

namespace {

using R = const CompanyRecord&;

using Figure = std::optional<double>;

// Earnings and book value per share are computed again for every figure that
// uses them; nothing derived is kept. Under the report's rule they are 0 when
// a tested field is, which the figures built on them test again; without a
// value they leave those figures without one.
Figure Eps(R r, Rule rule) { return Formulas::EarningsPerShare.Value(rule, r.NetIncome, r.SharesOutstanding); }
Figure Bvps(R r, Rule rule) {
  return Formulas::BookValuePerShare.Value(rule, r.StockholderEquity, r.SharesOutstanding);
}

constexpr ReportSide L = ReportSide::Left, Rt = ReportSide::Right;

}  // namespace

const std::array<ReportFigure, 26> ReportFigures = {{
    {"Current Price        ", "current_price", 7, L, 4, false,
     [](R r, Rule) -> Figure { return r.StockPrice; }},
    {"Price to Earnings     ", "price_to_earnings", 7, Rt, 4, false,
     [](R r, Rule rule) { return Formulas::PriceToEarnings.Value(rule, r.StockPrice, Eps(r, rule)); }},
    {"Current Dividend     ", "current_dividend", 8, L, 4, false,
     [](R r, Rule) -> Figure { return r.Dividend; }},
    {"Price to Sales        ", "price_to_sales", 8, Rt, 4, false,
     [](R r, Rule rule) { return Formulas::PriceToSales.Value(rule, r.StockPrice, r.SharesOutstanding, r.GrossIncome); }},
    {"Dividend Yield       ", "dividend_yield_pct", 9, L, 3, false,
     [](R r, Rule rule) { return Formulas::DividendYield.Value(rule, r.Dividend, r.StockPrice); }},
    {"Price to Dividend     ", "price_to_dividend", 9, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::PriceToDividend.Value(rule, r.StockPrice, r.Dividend); }},
    {"Earnings Yield       ", "earnings_yield_pct", 10, L, 3, false,
     [](R r, Rule rule) { return Formulas::EarningsYield.Value(rule, Eps(r, rule), r.StockPrice); }},
    {"Price to Book Value   ", "price_to_book_value", 10, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::PriceToBookValue.Value(rule, r.StockPrice, Bvps(r, rule)); }},
    {"Earnings per Share   ", "earnings_per_share", 11, L, 3, false,
     [](R r, Rule rule) { return Formulas::EarningsPerShare.Value(rule, r.NetIncome, r.SharesOutstanding); }},
    {"Dividend Payout Ratio ", "dividend_payout_ratio_pct", 11, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::DividendPayoutRatio.Value(rule, Eps(r, rule), r.Dividend); }},
    {"Book Value Per Share ", "book_value_per_share", 12, L, 4, false,
     [](R r, Rule rule) { return Formulas::BookValuePerShare.Value(rule, r.StockholderEquity, r.SharesOutstanding); }},
    {"Sales Per Share       ", "sales_per_share", 12, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::SalesPerShare.Value(rule, r.GrossIncome, r.SharesOutstanding); }},
    {"Profit Margin        ", "profit_margin_pct", 15, L, 3, false,
     [](R r, Rule rule) { return Formulas::ProfitMargin.Value(rule, r.NetIncome, r.GrossIncome); }},
    {"Return On Investments ", "return_on_investments_pct", 15, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReturnOnInvestments.Value(rule, r.NetIncome, r.TotalAssets); }},
    {"Current Ratio        ", "current_ratio", 16, L, 2, false,
     [](R r, Rule rule) { return Formulas::CurrentRatio.Value(rule, r.CurrentAssets, r.CurrentLiabilities); }},
    {"Return On Equity      ", "return_on_equity_pct", 16, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReturnOnEquity.Value(rule, r.NetIncome, r.StockholderEquity); }},
    {"Quick Ratio          ", "quick_ratio", 17, L, 2, false,
     [](R r, Rule rule) { return Formulas::QuickRatio.Value(rule, r.CurrentAssets, r.Inventory, r.CurrentLiabilities); }},
    {"Avg Collection Period ", "avg_collection_period", 17, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::AvgCollectionPeriod.Value(rule, r.AccountsReceivable, r.GrossIncome); }},
    {"Fixed Asset Turnover ", "fixed_asset_turnover", 18, L, 3, false,
     [](R r, Rule rule) { return Formulas::FixedAssetTurnover.Value(rule, r.GrossIncome, r.FixedAssets); }},
    {"Total Asset Turnover  ", "total_asset_turnover", 18, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::TotalAssetTurnover.Value(rule, r.GrossIncome, r.TotalAssets); }},
    {"Market Value $mill   ", "market_value_millions", 19, L, 12, true,
     [](R r, Rule rule) { return Formulas::MarketValueMillions.Value(rule, r.StockPrice, r.SharesOutstanding); }},
    {"Reinvestment Rate     ", "reinvestment_rate_pct", 19, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReinvestmentRate.Value(rule, Eps(r, rule), r.Dividend, Bvps(r, rule)); }},
    {"Inventory Turnover   ", "inventory_turnover", 20, L, 3, false,
     [](R r, Rule rule) { return Formulas::InventoryTurnover.Value(rule, r.GrossIncome, r.Inventory); }},
    {"Times Interest Earned ", "times_interest_earned", 20, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::TimesInterestEarned.Value(rule, r.IncomeBeforeInterestAndTaxes, r.InterestExpense); }},
    {"Debt To Total Assets ", "debt_to_total_assets_pct", 21, L, 3, false,
     [](R r, Rule rule) { return Formulas::DebtToTotalAssets.Value(rule, r.TotalDebt, r.TotalAssets); }},
    {"Debt To Equity        ", "debt_to_equity_pct", 21, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::DebtToEquity.Value(rule, r.TotalDebt, r.StockholderEquity); }},
}};

std::optional<double> ExportedFigure::Value(const CompanyRecord& record) const {
  if (Report != nullptr) return Report->Value(record, Rule::Export);
  return *Figures(record)[Stored];
}

std::string_view ExportedFigure::Label() const {
  if (Report == nullptr) return Key;
  const std::string_view label = Report->Label;
  return label.substr(0, label.find_last_not_of(' ') + 1);
}

std::span<const ExportedFigure> ReportFigureKeys() {
  static const std::vector<ExportedFigure> keys = [] {
    std::vector<ExportedFigure> all;
    for (const ReportFigure& f : ReportFigures) all.push_back({.Key = f.Key, .Report = &f});
    return all;
  }();
  return keys;
}

std::optional<ExportedFigure> ExportedFigureNamed(std::string_view key) {
  for (const ExportedFigure& f : ReportFigureKeys())
    if (f.Key == key) return f;
  for (const RecordColumn& column : RecordColumns)
    if (column.Is == RecordColumn::Kind::Number && column.Key == key)
      return ExportedFigure{.Key = column.Key, .Stored = column.Field};
  return std::nullopt;
}
