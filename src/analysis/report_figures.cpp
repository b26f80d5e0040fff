#include "analysis/report_figures.h"

#include <vector>

#include "record/record_exchange.h"

namespace {

using R = CompanyRecord;
using V = const OperandValues&;
using enum OperandRole;

constexpr ReportSide L = ReportSide::Left, Rt = ReportSide::Right;

// The figures others are built on. Under the report's rule they are 0 when a
// tested field is, which the figures built on them test again; without a
// value they leave those figures without one.
constexpr Formula EarningsPerShare{{In(&R::NetIncome, Tested), In(&R::SharesOutstanding, Divisor)},
                                   [](V v) { return v[0] / v[1]; }};
constexpr Formula BookValuePerShare{{In(&R::StockholderEquity, Tested), In(&R::SharesOutstanding, Divisor)},
                                    [](V v) { return v[0] / v[1]; }};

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

// Label, key, short title, row, side, width, whether the value follows its
// label, the formula (its operands in order with their roles, and its
// arithmetic), and what the figure counts.
const std::array<ReportFigure, 26> ReportFigures = {{
    {"Current Price        ", "current_price", "Price", 7, L, 4, false,
     Formula{{In(&R::StockPrice, Kept)}, [](V v) { return v[0]; }}, FigureKind::PerShare},
    {"Price to Earnings     ", "price_to_earnings", "P/E", 7, Rt, 4, false,
     Formula{{In(&R::StockPrice, Tested), In(EarningsPerShare, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Current Dividend     ", "current_dividend", "Dividend", 8, L, 4, false,
     Formula{{In(&R::Dividend, Kept)}, [](V v) { return v[0]; }}, FigureKind::PerShare},
    {"Price to Sales        ", "price_to_sales", "P/S", 8, Rt, 4, false,
     Formula{{In(&R::StockPrice, Tested), In(&R::SharesOutstanding, Tested), In(&R::GrossIncome, Divisor)},
             [](V v) { return (v[0] * v[1]) / v[2]; }},
     FigureKind::Ratio},
    {"Dividend Yield       ", "dividend_yield_pct", "Yield%", 9, L, 3, false,
     Formula{{In(&R::Dividend, Tested), In(&R::StockPrice, Divisor)}, [](V v) { return (v[0] * 100) / v[1]; }},
     FigureKind::Ratio},
    {"Price to Dividend     ", "price_to_dividend", "P/D", 9, Rt, 3, false,
     Formula{{In(&R::StockPrice, Tested), In(&R::Dividend, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Earnings Yield       ", "earnings_yield_pct", "EYield%", 10, L, 3, false,
     Formula{{In(EarningsPerShare, Tested), In(&R::StockPrice, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
    {"Price to Book Value   ", "price_to_book_value", "P/BV", 10, Rt, 3, false,
     Formula{{In(&R::StockPrice, Tested), In(BookValuePerShare, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Earnings per Share   ", "earnings_per_share", "EPS", 11, L, 3, false, EarningsPerShare, FigureKind::PerShare},
    // Earnings first, although the dividend is the numerator.
    {"Dividend Payout Ratio ", "dividend_payout_ratio_pct", "Payout%", 11, Rt, 3, false,
     Formula{{In(EarningsPerShare, Divisor), In(&R::Dividend, Tested)}, [](V v) { return (v[1] * 100) / v[0]; }},
     FigureKind::Ratio},
    {"Book Value Per Share ", "book_value_per_share", "BV/Sh", 12, L, 4, false, BookValuePerShare,
     FigureKind::PerShare},
    {"Sales Per Share       ", "sales_per_share", "Sales/Sh", 12, Rt, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::SharesOutstanding, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::PerShare},
    {"Profit Margin        ", "profit_margin_pct", "Margin%", 15, L, 3, false,
     Formula{{In(&R::NetIncome, Tested), In(&R::GrossIncome, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
    {"Return On Investments ", "return_on_investments_pct", "ROI%", 15, Rt, 3, false,
     Formula{{In(&R::NetIncome, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
    {"Current Ratio        ", "current_ratio", "Current", 16, L, 2, false,
     Formula{{In(&R::CurrentAssets, Tested), In(&R::CurrentLiabilities, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Return On Equity      ", "return_on_equity_pct", "ROE%", 16, Rt, 3, false,
     Formula{{In(&R::NetIncome, Tested), In(&R::StockholderEquity, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
    // Only the liabilities are tested: a company without inventory (a bank,
    // most service companies) has a quick ratio, and it is its current ratio.
    {"Quick Ratio          ", "quick_ratio", "Quick", 17, L, 2, false,
     Formula{{In(&R::CurrentAssets, Kept), In(&R::Inventory, Kept), In(&R::CurrentLiabilities, Divisor)},
             [](V v) { return (v[0] - v[1]) / v[2]; }},
     FigureKind::Ratio},
    // In days of a 360-day year. Sales per day, g / 360, is 0 exactly when
    // the sales are: no Real6 figure is small enough for the division by 360
    // to end at zero.
    {"Avg Collection Period ", "avg_collection_period", "Collect", 17, Rt, 3, false,
     Formula{{In(&R::AccountsReceivable, Tested), In(&R::GrossIncome, Divisor)},
             [](V v) { return v[0] / (v[1] / 360); }},
     FigureKind::Ratio},
    {"Fixed Asset Turnover ", "fixed_asset_turnover", "FA Turn", 18, L, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::FixedAssets, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Total Asset Turnover  ", "total_asset_turnover", "TA Turn", 18, Rt, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Market Value $mill   ", "market_value_millions", "Mkt $M", 19, L, 12, true,
     Formula{{In(&R::StockPrice, Tested), In(&R::SharesOutstanding, Tested)},
             [](V v) { return (v[0] * v[1]) / 1000000; }},
     FigureKind::Millions},
    // Only the book value is tested, so no earnings or no dividend still gives a rate.
    {"Reinvestment Rate     ", "reinvestment_rate_pct", "Reinv%", 19, Rt, 3, false,
     Formula{{In(EarningsPerShare, Kept), In(&R::Dividend, Kept), In(BookValuePerShare, Divisor)},
             [](V v) { return ((v[0] - v[1]) / v[2]) * 100; }},
     FigureKind::Ratio},
    {"Inventory Turnover   ", "inventory_turnover", "Inv Turn", 20, L, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::Inventory, Divisor)}, [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Times Interest Earned ", "times_interest_earned", "Int Cov", 20, Rt, 3, false,
     Formula{{In(&R::IncomeBeforeInterestAndTaxes, Tested), In(&R::InterestExpense, Divisor)},
             [](V v) { return v[0] / v[1]; }},
     FigureKind::Ratio},
    {"Debt To Total Assets ", "debt_to_total_assets_pct", "Debt/TA%", 21, L, 3, false,
     Formula{{In(&R::TotalDebt, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
    {"Debt To Equity        ", "debt_to_equity_pct", "D/E%", 21, Rt, 3, false,
     Formula{{In(&R::TotalDebt, Tested), In(&R::StockholderEquity, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     FigureKind::Ratio},
}};

const ReportFigure* ReportFigureNamed(std::string_view key) {
  for (const ReportFigure& f : ReportFigures)
    if (f.Key == key) return &f;
  return nullptr;
}

std::optional<double> ExportedFigure::Value(const CompanyRecord& record) const {
  if (Report != nullptr) return Report->Value(record, Rule::Export);
  return *Figures(record)[Stored];
}

std::string_view ExportedFigure::Title() const {
  if (Report != nullptr) return Report->Title();
  const StoredFigure* stored = StoredNamed(Key);
  return stored != nullptr ? stored->Title : Key;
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
  if (const ReportFigure* f = ReportFigureNamed(key)) return ExportedFigure{.Key = f->Key, .Report = f};
  for (const RecordColumn& column : RecordColumns)
    if (column.Is == RecordColumn::Kind::Number && column.Key == key)
      return ExportedFigure{.Key = column.Key, .Stored = column.Field};
  return std::nullopt;
}
