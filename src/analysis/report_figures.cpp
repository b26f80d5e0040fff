/*
 * Turns a company record into named financial figures. Constant tables hold each figure's titles
 * and how it is computed, and lookups by key return pointers into those tables or small
 * descriptors that point at them. A formula names its operands with their roles and can take
 * another formula as an operand, so price to earnings works out earnings per share first. The
 * screeners' figures reuse the report's formulas through its keys, under the export rule, and some
 * compare two periods. A descriptor asks its report figure first, then its screener figure, and
 * otherwise falls back on a number stored in the record.
 */
#include "analysis/report_figures.h"

#include <cmath>
#include <vector>

#include "record/record_exchange.h"

namespace {

using R = CompanyRecord;
using V = const OperandValues&;
using enum OperandRole;

// R already stands for the record, so the right side is Rt.
constexpr ReportSide L = ReportSide::Left, Rt = ReportSide::Right;
// Fills the last member of a row, PriceMultiple. The rows are filled by position, so a row that
// sets it must give its aliases first; a row that ends earlier keeps false.
constexpr bool Multiple = true;

// The figures others are built on. Under the report's rule they are 0 when a
// tested field is, which the figures built on them test again; without a
// value they leave those figures without one.
constexpr Formula EarningsPerShare{{In(&R::NetIncome, Tested), In(&R::SharesOutstanding, Divisor)},
                                   [](V v) { return v[0] / v[1]; }};
// The arithmetic reads its operands by position, so reordering the list without the indices would
// turn the ratio over. Equity of 500 over 100 shares gives 5, and a price of 15 then gives a price
// to book value of 3.
constexpr Formula BookValuePerShare{{In(&R::StockholderEquity, Tested), In(&R::SharesOutstanding, Divisor)},
                                    [](V v) { return v[0] / v[1]; }};

// The sixteen numbers a record stores, as a person reads them beside the
// report's figures.
struct StoredFigure {
  // The key must be spelled as in RecordColumns, which is where a stored number's descriptor takes
  // its key from. One that differs is not found here, and the figure is then titled with its bare
  // key and counted as Money.
  std::string_view Key, Title;
  FigureKind Kind;
};
// The order here is free, since rows are found by key; a stored number's place in the record comes
// from RecordColumn's Field instead.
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

// Returns a pointer into the constant table, or nullptr for a key that is not a stored number's.
// Title() and Kind() both handle the nullptr with a fallback.
const StoredFigure* StoredNamed(std::string_view key) {
  for (const StoredFigure& stored : StoredFigures)
    if (stored.Key == key) return &stored;
  return nullptr;
}

}  // namespace

// Label, key, short title, what the figure counts, row, side, width, whether
// the value follows its label, and the formula: its operands in order with
// their roles, and its arithmetic; then the other names it goes by, and
// whether it is a price multiple.
const std::array<ReportFigure, 26> ReportFigures = {{
    {"Current Price        ", "current_price", "Price", FigureKind::PerShare, 7, L, 4, false,
     Formula{{In(&R::StockPrice, Kept)}, [](V v) { return v[0]; }}},
    {"Price to Earnings     ",
     "price_to_earnings",
     "P/E",
     FigureKind::Ratio,
     7,
     Rt,
     4,
     false,
     Formula{{In(&R::StockPrice, Tested), In(EarningsPerShare, Divisor)}, [](V v) { return v[0] / v[1]; }},
     {"pe"},
     Multiple},
    {"Current Dividend     ", "current_dividend", "Dividend", FigureKind::PerShare, 8, L, 4, false,
     Formula{{In(&R::Dividend, Kept)}, [](V v) { return v[0]; }}},
    {"Price to Sales        ",
     "price_to_sales",
     "P/S",
     FigureKind::Ratio,
     8,
     Rt,
     4,
     false,
     Formula{{In(&R::StockPrice, Tested), In(&R::SharesOutstanding, Tested), In(&R::GrossIncome, Divisor)},
             [](V v) { return (v[0] * v[1]) / v[2]; }},
     {"ps"},
     Multiple},
    {"Dividend Yield       ",
     "dividend_yield_pct",
     "Yield%",
     FigureKind::Ratio,
     9,
     L,
     3,
     false,
     Formula{{In(&R::Dividend, Tested), In(&R::StockPrice, Divisor)}, [](V v) { return (v[0] * 100) / v[1]; }},
     {"yield"}},
    {"Price to Dividend     ",
     "price_to_dividend",
     "P/D",
     FigureKind::Ratio,
     9,
     Rt,
     3,
     false,
     Formula{{In(&R::StockPrice, Tested), In(&R::Dividend, Divisor)}, [](V v) { return v[0] / v[1]; }},
     {"pd"},
     Multiple},
    {"Earnings Yield       ", "earnings_yield_pct", "EYield%", FigureKind::Ratio, 10, L, 3, false,
     Formula{{In(EarningsPerShare, Tested), In(&R::StockPrice, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }}},
    {"Price to Book Value   ",
     "price_to_book_value",
     "P/BV",
     FigureKind::Ratio,
     10,
     Rt,
     3,
     false,
     Formula{{In(&R::StockPrice, Tested), In(BookValuePerShare, Divisor)}, [](V v) { return v[0] / v[1]; }},
     {"pb", "P/B"},
     Multiple},
    {"Earnings per Share   ", "earnings_per_share", "EPS", FigureKind::PerShare, 11, L, 3, false, EarningsPerShare},
    // Earnings first, although the dividend is the numerator.
    {"Dividend Payout Ratio ", "dividend_payout_ratio_pct", "Payout%", FigureKind::Ratio, 11, Rt, 3, false,
     Formula{{In(EarningsPerShare, Divisor), In(&R::Dividend, Tested)}, [](V v) { return (v[1] * 100) / v[0]; }}},
    {"Book Value Per Share ",
     "book_value_per_share",
     "BV/Sh",
     FigureKind::PerShare,
     12,
     L,
     4,
     false,
     BookValuePerShare,
     {"bvps"}},
    {"Sales Per Share       ", "sales_per_share", "Sales/Sh", FigureKind::PerShare, 12, Rt, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::SharesOutstanding, Divisor)}, [](V v) { return v[0] / v[1]; }}},
    {"Profit Margin        ",
     "profit_margin_pct",
     "Margin%",
     FigureKind::Ratio,
     15,
     L,
     3,
     false,
     Formula{{In(&R::NetIncome, Tested), In(&R::GrossIncome, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     {"margin"}},
    {"Return On Investments ",
     "return_on_investments_pct",
     "ROI%",
     FigureKind::Ratio,
     15,
     Rt,
     3,
     false,
     Formula{{In(&R::NetIncome, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     {"roi", "roa"}},
    {"Current Ratio        ", "current_ratio", "Current", FigureKind::Ratio, 16, L, 2, false,
     Formula{{In(&R::CurrentAssets, Tested), In(&R::CurrentLiabilities, Divisor)}, [](V v) { return v[0] / v[1]; }}},
    {"Return On Equity      ",
     "return_on_equity_pct",
     "ROE%",
     FigureKind::Ratio,
     16,
     Rt,
     3,
     false,
     Formula{{In(&R::NetIncome, Tested), In(&R::StockholderEquity, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     {"roe"}},
    // Only the liabilities are tested: a company without inventory (a bank,
    // most service companies) has a quick ratio, and it is its current ratio.
    {"Quick Ratio          ", "quick_ratio", "Quick", FigureKind::Ratio, 17, L, 2, false,
     Formula{{In(&R::CurrentAssets, Kept), In(&R::Inventory, Kept), In(&R::CurrentLiabilities, Divisor)},
             [](V v) { return (v[0] - v[1]) / v[2]; }}},
    // In days of a 360-day year. Sales per day, g / 360, is 0 exactly when
    // the sales are: no Real6 figure is small enough for the division by 360
    // to end at zero.
    {"Avg Collection Period ", "avg_collection_period", "Collect", FigureKind::Ratio, 17, Rt, 3, false,
     Formula{{In(&R::AccountsReceivable, Tested), In(&R::GrossIncome, Divisor)},
             [](V v) { return v[0] / (v[1] / 360); }}},
    {"Fixed Asset Turnover ", "fixed_asset_turnover", "FA Turn", FigureKind::Ratio, 18, L, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::FixedAssets, Divisor)}, [](V v) { return v[0] / v[1]; }}},
    {"Total Asset Turnover  ", "total_asset_turnover", "TA Turn", FigureKind::Ratio, 18, Rt, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return v[0] / v[1]; }}},
    {"Market Value $mill   ",
     "market_value_millions",
     "Mkt $M",
     FigureKind::Millions,
     19,
     L,
     12,
     true,
     Formula{{In(&R::StockPrice, Tested), In(&R::SharesOutstanding, Tested)},
             [](V v) { return (v[0] * v[1]) / 1000000; }},
     {"market_cap"}},
    // Only the book value is tested, so no earnings or no dividend still gives a rate.
    {"Reinvestment Rate     ", "reinvestment_rate_pct", "Reinv%", FigureKind::Ratio, 19, Rt, 3, false,
     Formula{{In(EarningsPerShare, Kept), In(&R::Dividend, Kept), In(BookValuePerShare, Divisor)},
             [](V v) { return ((v[0] - v[1]) / v[2]) * 100; }}},
    {"Inventory Turnover   ", "inventory_turnover", "Inv Turn", FigureKind::Ratio, 20, L, 3, false,
     Formula{{In(&R::GrossIncome, Tested), In(&R::Inventory, Divisor)}, [](V v) { return v[0] / v[1]; }}},
    {"Times Interest Earned ", "times_interest_earned", "Int Cov", FigureKind::Ratio, 20, Rt, 3, false,
     Formula{{In(&R::IncomeBeforeInterestAndTaxes, Tested), In(&R::InterestExpense, Divisor)},
             [](V v) { return v[0] / v[1]; }}},
    {"Debt To Total Assets ", "debt_to_total_assets_pct", "Debt/TA%", FigureKind::Ratio, 21, L, 3, false,
     Formula{{In(&R::TotalDebt, Tested), In(&R::TotalAssets, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }}},
    {"Debt To Equity        ",
     "debt_to_equity_pct",
     "D/E%",
     FigureKind::Ratio,
     21,
     Rt,
     3,
     false,
     Formula{{In(&R::TotalDebt, Tested), In(&R::StockholderEquity, Divisor)}, [](V v) { return (v[0] / v[1]) * 100; }},
     {"de", "D/E"}},
}};

// Matches the key exactly: letter case counts, and short titles and aliases are not tried. The
// pointer is into the constant table, so it stays valid and the caller must not free it.
const ReportFigure* ReportFigureNamed(std::string_view key) {
  for (const ReportFigure& f : ReportFigures)
    if (f.Key == key) return &f;
  return nullptr;
}

// Looks at the sign of the base rather than of the result. A price of 10 over earnings of -2 a
// share gives -5, which is computed but reported as without meaning, while a negative return on
// equity keeps its meaning because it is no price multiple.
bool ReportFigure::Meaningful(const CompanyRecord& record) const {
  if (!PriceMultiple) return true;
  // The export rule is asked whatever rule the caller shows the figure under, so that a base that
  // cannot be computed comes back empty and not as a 0.
  const std::optional<double> base = Compute.DivisorValue(record, Rule::Export);
  // An empty base or one of exactly 0 counts as meaningful here; only a base below zero does not.
  // Whether there is a value at all is for Value() to say.
  return !(base && *base < 0);
}

namespace {

// The key must be one of ReportFigures, because the lookup's result is used without a test for
// nullptr. Renaming a key in that table means changing the literals passed to this function as
// well.
std::optional<double> ExportedOf(std::string_view key, const CompanyRecord& record) {
  return ReportFigureNamed(key)->Value(record, Rule::Export);
}

// The history's change of the figure from the period before.
template <typename Of>
std::optional<double> Growth(const CompanyRecord& latest, const CompanyRecord* before, Of of) {
  // A company with a single period has nothing to grow from, so it gets no value rather than a
  // growth of 0.
  if (before == nullptr) return std::nullopt;
  // The earlier period goes first; swapping the two would measure the change backwards. The same
  // of reads both periods, so they are measured alike.
  return PercentChange(of(*before), of(latest));
}

// Has the shape Growth needs for its of, a function of one record. It gives none when there are no
// shares to divide by, and the growth and the Graham number both start from that.
std::optional<double> EarningsPerShareOf(const CompanyRecord& r) { return ExportedOf("earnings_per_share", r); }

// A point for each test the periods pass. One whose ratio cannot be
// computed (it would divide by zero) is not passed: a point is evidence of
// strength, and none was given.
std::optional<double> SixTestScore(const CompanyRecord& latest, const CompanyRecord* before) {
  // Without an earlier period there is no score at all, although the first test needs the latest
  // period alone. A partial score would look like a weak company.
  if (before == nullptr) return std::nullopt;
  // Compares one figure across the two periods; with wantUp false it asks for a fall instead. The
  // comparison is strict, so a current ratio of 1.5 in both periods earns no point, and neither
  // does a figure missing in either period.
  const auto rises = [&](std::string_view key, bool wantUp) {
    const std::optional<double> was = ExportedOf(key, *before), is = ExportedOf(key, latest);
    return was && is && (wantUp ? *is > *was : *is < *was);
  };
  // Kept apart from rises because this test looks at the level and not the change: a return that
  // goes from -8 to -3 fails here but passes the test after it.
  const std::optional<double> returnOnAssets = ExportedOf("return_on_investments_pct", latest);
  // Each entry is worth one point, so the score runs from 0 to 6, and adding or removing one
  // changes the range that the figure's key and title state. The share count is the one comparison
  // that passes when nothing changed: 100 shares in both periods earn the point, 101 after 100 do
  // not.
  const bool tests[] = {
      returnOnAssets && *returnOnAssets > 0,
      rises("return_on_investments_pct", true),
      rises("debt_to_total_assets_pct", false),
      rises("current_ratio", true),
      latest.SharesOutstanding <= before->SharesOutstanding,
      rises("total_asset_turnover", true),
  };
  double passed = 0;
  for (bool test : tests) passed += test ? 1 : 0;
  return passed;
}

}  // namespace

// Title, key, short title, other names, and how it is computed.
const std::array<ScreenerFigure, 5> ScreenerFigures = {{
    {"Revenue Growth",
     "revenue_growth_pct",
     "Rev Gr%",
     FigureKind::Ratio,
     {"revenue_growth", "sales_growth"},
     [](const CompanyRecord& latest, const CompanyRecord* before) {
       // A stored number is always there, so it is wrapped in an optional to give Growth the same
       // kind of result as a computed figure that may be missing.
       return Growth(latest, before, [](const CompanyRecord& r) { return std::optional(r.GrossIncome); });
     }},
    {"Net Income Growth",
     "net_income_growth_pct",
     "NI Gr%",
     FigureKind::Ratio,
     {"net_income_growth"},
     [](const CompanyRecord& latest, const CompanyRecord* before) {
       return Growth(latest, before, [](const CompanyRecord& r) { return std::optional(r.NetIncome); });
     }},
    {"EPS Growth",
     "eps_growth_pct",
     "EPS Gr%",
     FigureKind::Ratio,
     {"eps_growth"},
     [](const CompanyRecord& latest, const CompanyRecord* before) {
       // Either period may lack earnings per share, so PercentChange is handed optionals that can
       // be empty here, unlike the two stored numbers above.
       return Growth(latest, before, EarningsPerShareOf);
     }},
    // The most a defensive investor would pay: none where the earnings or
    // the book value per share is not positive, which the root cannot take.
    {"Graham Number",
     "graham_number",
     "Graham",
     FigureKind::PerShare,
     {},
     [](const CompanyRecord& latest, const CompanyRecord*) -> std::optional<double> {
       // Both are taken from the latest period; the period before is not used, so a company with
       // one period can have this figure.
       const std::optional<double> eps = EarningsPerShareOf(latest), bvps = ExportedOf("book_value_per_share", latest);
       // Each factor is tested by itself, not their product: earnings of -2 and a book value of
       // -20 would multiply to a positive number and give a plausible price for a company that has
       // neither.
       if (!eps || !bvps || *eps <= 0 || *bvps <= 0) return std::nullopt;
       // With earnings of 2 and a book value of 20 a share, 22.5 * 2 * 20 is 900 and the result is
       // 30.
       return std::sqrt(22.5 * *eps * *bvps);
     }},
    {"F-Score of 6 Tests", "f_score_6", "F-Score", FigureKind::Ratio, {"f_score"}, SixTestScore},
}};

// The period before matters to a screener figure alone; report figures and stored numbers ignore
// it.
std::optional<double> ExportedFigure::Value(const CompanyRecord& record, const CompanyRecord* before) const {
  if (Report != nullptr) return Report->Value(record, Rule::Export);
  if (Screener != nullptr) return Screener->Compute(record, before);
  // Reached when neither pointer is set, so Stored must be a valid index into Figures(). It
  // defaults to 0, which means a descriptor made from a key alone would silently read the first
  // number; ExportedFigureNamed fills it from the column.
  return *Figures(record)[Stored];
}

std::string_view ExportedFigure::Title() const {
  if (Report != nullptr) return Report->Title();
  if (Screener != nullptr) return Screener->Title;
  const StoredFigure* stored = StoredNamed(Key);
  return stored != nullptr ? stored->Title : Key;
}

FigureKind ExportedFigure::Kind() const {
  if (Report != nullptr) return Report->Kind;
  if (Screener != nullptr) return Screener->Kind;
  const StoredFigure* stored = StoredNamed(Key);
  return stored != nullptr ? stored->Kind : FigureKind::Money;
}

// Stored numbers have no short title, so a column of net income is headed net_income.
std::string_view ExportedFigure::Short() const {
  return Report != nullptr ? Report->Short : Screener != nullptr ? Screener->Short : Key;
}

// The span covers both slots of the table's array, used or not. A figure with one alias, such as
// pe, also yields an empty name, which a caller matching names has to skip.
std::span<const std::string_view> ExportedFigure::Aliases() const {
  if (Report != nullptr) return Report->Aliases;
  if (Screener != nullptr) return Screener->Aliases;
  return {};
}

std::span<const ExportedFigure> ReportFigureKeys() {
  // Built on the first call and kept for the rest of the run, so the returned span stays valid.
  // The entries point at elements of the two constant tables, hence the loops by reference: a
  // pointer to a loop copy would dangle.
  static const std::vector<ExportedFigure> keys = [] {
    std::vector<ExportedFigure> all;
    for (const ReportFigure& f : ReportFigures) all.push_back({.Key = f.Key, .Report = &f});
    for (const ScreenerFigure& f : ScreenerFigures) all.push_back({.Key = f.Key, .Screener = &f});
    return all;
  }();
  return keys;
}

// Returns a copy of the descriptor. The report's and screeners' keys are tried first, so they
// would win over a stored number with the same key.
std::optional<ExportedFigure> ExportedFigureNamed(std::string_view key) {
  for (const ExportedFigure& f : ReportFigureKeys())
    if (f.Key == key) return f;
  // Only the record's number columns can be figures; the key of a text column finds nothing here.
  for (const RecordColumn& column : RecordColumns)
    if (column.Is == RecordColumn::Kind::Number && column.Key == key)
      return ExportedFigure{.Key = column.Key, .Stored = column.Field};
  return std::nullopt;
}
