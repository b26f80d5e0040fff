/*
 * Computes the financial ratios, holding the arithmetic of each in one constant that also marks
 * how a zero in each operand is treated. Value settles missing operands first, then zeros
 * according to the rule asked for, and only then runs the arithmetic. The plain functions at the
 * end go through Reported, which applies the report's rule and so always has a number to return.
 * Ratios built on per-share figures take these as arguments, so the caller must work them out
 * first.
 */
#include "analysis/ratios.h"

#include <cstddef>

// Under the report's rule a zero in an operand not marked Kept makes the whole result 0. Under the
// export's rule only a zero Divisor matters, and it gives no value. Net income 5 over 0 shares is
// thus 0 in the report and empty in the export, while 0 over 5 shares is 0 in both.
template <typename... Doubles>
std::optional<double> Formula<Doubles...>::Value(Rule rule, std::optional<Doubles>... operands) const {
  // A missing operand gives no value under either rule, even where another operand is zero.
  if (!(operands.has_value() && ...)) return std::nullopt;
  const std::array<double, sizeof...(Doubles)> values{*operands...};
  // Only an exact zero counts, and the test comes before any arithmetic, so
  // neither rule ever divides by zero.
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A negative zero compares equal to 0 and is caught as well.
    if (values[i] != 0) continue;
    if (rule == Rule::Report && Operands[i] != Operand::Kept) return 0.0;
    if (rule == Rule::Export && Operands[i] == Operand::Divisor) return std::nullopt;
  }
  return Arithmetic(*operands...);
}

// Value is defined in this source file, so the operand counts used elsewhere must be instantiated
// here. A formula with another number of operands needs its own line.
template struct Formula<double, double>;
template struct Formula<double, double, double>;

namespace Formulas {

using enum Operand;

// The marks go by position and must follow the order of the lambda's parameters. A net income of
// 2500000 over 1000000 shares gives 2.5.
constexpr Formula2 EarningsPerShare{{Tested, Divisor}, [](double n, double s) { return n / s; }};
constexpr Formula2 BookValuePerShare{{Tested, Divisor}, [](double q, double s) { return q / s; }};
constexpr Formula2 SalesPerShare{{Tested, Divisor}, [](double g, double s) { return g / s; }};
// The divisor is earnings per share. When no shares made that 0 under the report's rule, this
// ratio becomes 0 in turn.
constexpr Formula2 PriceToEarnings{{Tested, Divisor}, [](double p, double e) { return p / e; }};
// Price times shares over sales: 50 * 1000000 / 40000000 is 1.25.
constexpr Formula3 PriceToSales{{Tested, Tested, Divisor}, [](double p, double s, double g) { return (p * s) / g; }};
constexpr Formula2 PriceToDividend{{Tested, Divisor}, [](double p, double d) { return p / d; }};
constexpr Formula2 PriceToBookValue{{Tested, Divisor}, [](double p, double b) { return p / b; }};
// Multiplies before dividing, where EarningsYield divides first. The two orders can differ in the
// last bits of a double, so reordering either may change a result. A dividend of 1.2 at a price of
// 50 gives 2.4.
constexpr Formula2 DividendYield{{Tested, Divisor}, [](double d, double p) { return (d * 100) / p; }};
constexpr Formula2 EarningsYield{{Tested, Divisor}, [](double e, double p) { return (e / p) * 100; }};
// The divisor comes first here, so the marks are the other way round from the formulas above.
// Earnings of 2.5 and a dividend of 1.2 give 48.
constexpr Formula2 DividendPayoutRatio{{Divisor, Tested}, [](double e, double d) { return (d * 100) / e; }};
constexpr Formula2 ProfitMargin{{Tested, Divisor}, [](double n, double g) { return (n / g) * 100; }};
constexpr Formula2 ReturnOnInvestments{{Tested, Divisor}, [](double n, double a) { return (n / a) * 100; }};
constexpr Formula2 ReturnOnEquity{{Tested, Divisor}, [](double n, double q) { return (n / q) * 100; }};
// Current assets of 8000000 against liabilities of 4000000 give 2.
constexpr Formula2 CurrentRatio{{Tested, Divisor}, [](double c, double l) { return c / l; }};
// Only the liabilities are tested: a company without inventory (a bank, most
// service companies) has a quick ratio, and it is its current ratio.
constexpr Formula3 QuickRatio{{Kept, Kept, Divisor}, [](double c, double i, double l) { return (c - i) / l; }};
// Sales per day, g / 360, is 0 exactly when the sales are: no Real6 figure
// is small enough for the division by 360 to end at zero.
constexpr Formula2 AvgCollectionPeriod{{Tested, Divisor}, [](double r, double g) { return r / (g / 360); }};
constexpr Formula2 FixedAssetTurnover{{Tested, Divisor}, [](double g, double f) { return g / f; }};
constexpr Formula2 TotalAssetTurnover{{Tested, Divisor}, [](double g, double a) { return g / a; }};
// Zero inventory is 0 in the report but no value in the export, unlike in QuickRatio, where
// inventory is not the divisor.
constexpr Formula2 InventoryTurnover{{Tested, Divisor}, [](double g, double i) { return g / i; }};
// Has no divisor among its operands, so under the export's rule it has a value whenever both are
// present, 0 included.
constexpr Formula2 MarketValueMillions{{Tested, Tested}, [](double p, double s) { return (p * s) / 1000000; }};
// A company that pays no interest has no value here in the export and 0 in the report.
constexpr Formula2 TimesInterestEarned{{Tested, Divisor}, [](double t, double x) { return t / x; }};
constexpr Formula2 DebtToTotalAssets{{Tested, Divisor}, [](double t, double a) { return (t / a) * 100; }};
constexpr Formula2 DebtToEquity{{Tested, Divisor}, [](double t, double q) { return (t / q) * 100; }};
// Earnings and dividend are Kept because a zero in either still leaves a meaningful difference:
// 2.5 earned, nothing paid and a book value of 20 give 12.5. With a dividend of 1.2 it is 6.5, and
// a dividend above the earnings makes it negative.
constexpr Formula3 ReinvestmentRate{{Kept, Kept, Divisor},
                                    [](double e, double d, double b) { return ((e - d) / b) * 100; }};

}  // namespace Formulas

namespace {

// Under the report's rule every formula has a value.
template <typename... Doubles>
double Reported(const Formula<Doubles...>& formula, Doubles... operands) {
  // Read without a check because plain doubles are never missing operands, and a missing operand
  // is the one case without a value under this rule.
  return *formula.Value(Rule::Report, operands...);
}

}  // namespace

double EarningsPerShare(double netIncome, double shares) {
  return Reported(Formulas::EarningsPerShare, netIncome, shares);
}
double BookValuePerShare(double equity, double shares) { return Reported(Formulas::BookValuePerShare, equity, shares); }
double SalesPerShare(double sales, double shares) { return Reported(Formulas::SalesPerShare, sales, shares); }
// Takes earnings per share, not net income; both are doubles, so the compiler would not notice a
// mix-up.
double PriceToEarnings(double price, double earningsPerShare) {
  return Reported(Formulas::PriceToEarnings, price, earningsPerShare);
}
double PriceToSales(double price, double shares, double sales) {
  return Reported(Formulas::PriceToSales, price, shares, sales);
}
double PriceToDividend(double price, double dividend) { return Reported(Formulas::PriceToDividend, price, dividend); }
double PriceToBookValue(double price, double bookValuePerShare) {
  return Reported(Formulas::PriceToBookValue, price, bookValuePerShare);
}
double DividendYield(double dividend, double price) { return Reported(Formulas::DividendYield, dividend, price); }
double EarningsYield(double earningsPerShare, double price) {
  return Reported(Formulas::EarningsYield, earningsPerShare, price);
}
// Earnings come first although they are the divisor, matching the order of the formula's operands.
double DividendPayoutRatio(double earningsPerShare, double dividend) {
  return Reported(Formulas::DividendPayoutRatio, earningsPerShare, dividend);
}
double ProfitMargin(double netIncome, double sales) { return Reported(Formulas::ProfitMargin, netIncome, sales); }
double ReturnOnInvestments(double netIncome, double totalAssets) {
  return Reported(Formulas::ReturnOnInvestments, netIncome, totalAssets);
}
double ReturnOnEquity(double netIncome, double equity) { return Reported(Formulas::ReturnOnEquity, netIncome, equity); }
double CurrentRatio(double currentAssets, double currentLiabilities) {
  return Reported(Formulas::CurrentRatio, currentAssets, currentLiabilities);
}
// Inventory stands between the assets and the liabilities; swapped arguments would still compile.
double QuickRatio(double currentAssets, double inventory, double currentLiabilities) {
  return Reported(Formulas::QuickRatio, currentAssets, inventory, currentLiabilities);
}
// Receivables of 5000 against sales of 36000, which is 100 a day, give 50 days.
double AvgCollectionPeriod(double receivables, double sales) {
  return Reported(Formulas::AvgCollectionPeriod, receivables, sales);
}
double FixedAssetTurnover(double sales, double fixedAssets) {
  return Reported(Formulas::FixedAssetTurnover, sales, fixedAssets);
}
double TotalAssetTurnover(double sales, double totalAssets) {
  return Reported(Formulas::TotalAssetTurnover, sales, totalAssets);
}
double InventoryTurnover(double sales, double inventory) {
  return Reported(Formulas::InventoryTurnover, sales, inventory);
}
double MarketValueMillions(double price, double shares) {
  return Reported(Formulas::MarketValueMillions, price, shares);
}
double TimesInterestEarned(double incomeBeforeInterestAndTaxes, double interestExpense) {
  return Reported(Formulas::TimesInterestEarned, incomeBeforeInterestAndTaxes, interestExpense);
}
double DebtToTotalAssets(double totalDebt, double totalAssets) {
  return Reported(Formulas::DebtToTotalAssets, totalDebt, totalAssets);
}
double DebtToEquity(double totalDebt, double equity) { return Reported(Formulas::DebtToEquity, totalDebt, equity); }
// Wants all three figures per share; mixing in a company total would skew the percentage.
double ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare) {
  return Reported(Formulas::ReinvestmentRate, earningsPerShare, dividend, bookValuePerShare);
}
