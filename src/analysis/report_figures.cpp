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

// The sixteen numbers a record stores, as a person reads them beside the
// report's figures.
struct StoredFigure {
  std::string_view Key, Title;
  FigureKind Kind;
};
constexpr StoredFigure StoredFigures[] = {
    {"stock_price", "Stock Price", FigureKind::PerShare},
    {"dividend", "Dividend", FigureKind::PerShare},
    {"shares_outstanding", "Shares Outstanding", FigureKind::Count},
    {"gross_income", "Gross Income", FigureKind::Money},
    {"net_income", "Net Income", FigureKind::Money},
    {"total_assets", "Total Assets", FigureKind::Money},
    {"current_assets", "Current Assets", FigureKind::Money},
    {"current_liabilities", "Current Liabilities", FigureKind::Money},
    {"stockholder_equity", "Stockholder Equity", FigureKind::Money},
    {"fixed_assets", "Fixed Assets", FigureKind::Money},
    {"accounts_receivable", "Accounts Receivable", FigureKind::Money},
    {"inventory", "Inventory", FigureKind::Money},
    {"total_debt", "Total Debt", FigureKind::Money},
    {"income_before_interest_and_taxes", "Income Before Interest & Taxes", FigureKind::Money},
    {"interest_expense", "Interest Expense", FigureKind::Money},
    {"preferred_stock_obligation", "Preferred Stock Obligation", FigureKind::Money},
};

const StoredFigure* StoredNamed(std::string_view key) {
  for (const StoredFigure& stored : StoredFigures)
    if (stored.Key == key) return &stored;
  return nullptr;
}

}  // namespace

const std::array<ReportFigure, 26> ReportFigures = {{
    {"Current Price        ", "current_price", 7, L, 4, false,
     [](R r, Rule) -> Figure { return r.StockPrice; }, FigureKind::PerShare},
    {"Price to Earnings     ", "price_to_earnings", 7, Rt, 4, false,
     [](R r, Rule rule) { return Formulas::PriceToEarnings.Value(rule, r.StockPrice, Eps(r, rule)); }, FigureKind::Ratio},
    {"Current Dividend     ", "current_dividend", 8, L, 4, false,
     [](R r, Rule) -> Figure { return r.Dividend; }, FigureKind::PerShare},
    {"Price to Sales        ", "price_to_sales", 8, Rt, 4, false,
     [](R r, Rule rule) { return Formulas::PriceToSales.Value(rule, r.StockPrice, r.SharesOutstanding, r.GrossIncome); }, FigureKind::Ratio},
    {"Dividend Yield       ", "dividend_yield_pct", 9, L, 3, false,
     [](R r, Rule rule) { return Formulas::DividendYield.Value(rule, r.Dividend, r.StockPrice); }, FigureKind::Ratio},
    {"Price to Dividend     ", "price_to_dividend", 9, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::PriceToDividend.Value(rule, r.StockPrice, r.Dividend); }, FigureKind::Ratio},
    {"Earnings Yield       ", "earnings_yield_pct", 10, L, 3, false,
     [](R r, Rule rule) { return Formulas::EarningsYield.Value(rule, Eps(r, rule), r.StockPrice); }, FigureKind::Ratio},
    {"Price to Book Value   ", "price_to_book_value", 10, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::PriceToBookValue.Value(rule, r.StockPrice, Bvps(r, rule)); }, FigureKind::Ratio},
    {"Earnings per Share   ", "earnings_per_share", 11, L, 3, false,
     [](R r, Rule rule) { return Formulas::EarningsPerShare.Value(rule, r.NetIncome, r.SharesOutstanding); }, FigureKind::PerShare},
    {"Dividend Payout Ratio ", "dividend_payout_ratio_pct", 11, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::DividendPayoutRatio.Value(rule, Eps(r, rule), r.Dividend); }, FigureKind::Ratio},
    {"Book Value Per Share ", "book_value_per_share", 12, L, 4, false,
     [](R r, Rule rule) { return Formulas::BookValuePerShare.Value(rule, r.StockholderEquity, r.SharesOutstanding); }, FigureKind::PerShare},
    {"Sales Per Share       ", "sales_per_share", 12, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::SalesPerShare.Value(rule, r.GrossIncome, r.SharesOutstanding); }, FigureKind::PerShare},
    {"Profit Margin        ", "profit_margin_pct", 15, L, 3, false,
     [](R r, Rule rule) { return Formulas::ProfitMargin.Value(rule, r.NetIncome, r.GrossIncome); }, FigureKind::Ratio},
    {"Return On Investments ", "return_on_investments_pct", 15, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReturnOnInvestments.Value(rule, r.NetIncome, r.TotalAssets); }, FigureKind::Ratio},
    {"Current Ratio        ", "current_ratio", 16, L, 2, false,
     [](R r, Rule rule) { return Formulas::CurrentRatio.Value(rule, r.CurrentAssets, r.CurrentLiabilities); }, FigureKind::Ratio},
    {"Return On Equity      ", "return_on_equity_pct", 16, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReturnOnEquity.Value(rule, r.NetIncome, r.StockholderEquity); }, FigureKind::Ratio},
    {"Quick Ratio          ", "quick_ratio", 17, L, 2, false,
     [](R r, Rule rule) { return Formulas::QuickRatio.Value(rule, r.CurrentAssets, r.Inventory, r.CurrentLiabilities); }, FigureKind::Ratio},
    {"Avg Collection Period ", "avg_collection_period", 17, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::AvgCollectionPeriod.Value(rule, r.AccountsReceivable, r.GrossIncome); }, FigureKind::Ratio},
    {"Fixed Asset Turnover ", "fixed_asset_turnover", 18, L, 3, false,
     [](R r, Rule rule) { return Formulas::FixedAssetTurnover.Value(rule, r.GrossIncome, r.FixedAssets); }, FigureKind::Ratio},
    {"Total Asset Turnover  ", "total_asset_turnover", 18, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::TotalAssetTurnover.Value(rule, r.GrossIncome, r.TotalAssets); }, FigureKind::Ratio},
    {"Market Value $mill   ", "market_value_millions", 19, L, 12, true,
     [](R r, Rule rule) { return Formulas::MarketValueMillions.Value(rule, r.StockPrice, r.SharesOutstanding); }, FigureKind::Millions},
    {"Reinvestment Rate     ", "reinvestment_rate_pct", 19, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::ReinvestmentRate.Value(rule, Eps(r, rule), r.Dividend, Bvps(r, rule)); }, FigureKind::Ratio},
    {"Inventory Turnover   ", "inventory_turnover", 20, L, 3, false,
     [](R r, Rule rule) { return Formulas::InventoryTurnover.Value(rule, r.GrossIncome, r.Inventory); }, FigureKind::Ratio},
    {"Times Interest Earned ", "times_interest_earned", 20, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::TimesInterestEarned.Value(rule, r.IncomeBeforeInterestAndTaxes, r.InterestExpense); }, FigureKind::Ratio},
    {"Debt To Total Assets ", "debt_to_total_assets_pct", 21, L, 3, false,
     [](R r, Rule rule) { return Formulas::DebtToTotalAssets.Value(rule, r.TotalDebt, r.TotalAssets); }, FigureKind::Ratio},
    {"Debt To Equity        ", "debt_to_equity_pct", 21, Rt, 3, false,
     [](R r, Rule rule) { return Formulas::DebtToEquity.Value(rule, r.TotalDebt, r.StockholderEquity); }, FigureKind::Ratio},
}};

std::optional<double> ExportedFigure::Value(const CompanyRecord& record) const {
  if (Report != nullptr) return Report->Value(record, Rule::Export);
  return *Figures(record)[Stored];
}

std::string_view ExportedFigure::Label() const {
  if (Report == nullptr) {
    const StoredFigure* stored = StoredNamed(Key);
    return stored != nullptr ? stored->Title : Key;
  }
  const std::string_view label = Report->Label;
  return label.substr(0, label.find_last_not_of(' ') + 1);
}

FigureKind ExportedFigure::Kind() const {
  if (Report != nullptr) return Report->Kind;
  const StoredFigure* stored = StoredNamed(Key);
  return stored != nullptr ? stored->Kind : FigureKind::Money;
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
