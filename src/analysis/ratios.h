#pragma once
// The 24 ratio formulas of the report, each stated once: its operands, the
// ones the report tests for zero, the ones it divides by, and its arithmetic.
// Pure; which record fields go in is the report's business.

#include <array>
#include <optional>

// What a figure that cannot be computed comes out as.
enum class Rule {
  // The screen and the text report: 0 wherever an operand the formula tests
  // is exactly 0 (negative and tiny values pass), with no arithmetic done.
  Report,
  // CSV and JSON: no value only where the formula would divide by zero; a
  // zero numerator gives 0.
  Export,
};

// What a formula does with one of its operands before any arithmetic.
enum class Operand : unsigned char {
  Kept,     // used as it is, even when 0
  Tested,   // the report's rule gives 0 when it is 0
  Divisor,  // tested, and the formula divides by it
};

// One formula: a role per operand, in parameter order, and the arithmetic one
// step at a time in its documented order, the constant second; a regrouped
// formula would differ in the last bits.
template <typename... Doubles>
struct Formula {
  std::array<Operand, sizeof...(Doubles)> Operands;
  double (*Arithmetic)(Doubles...);

  // The formula's value under rule. An operand without a value (a figure it
  // is built on that has none) leaves it without one too.
  std::optional<double> Value(Rule rule, std::optional<Doubles>... operands) const;
};
using Formula2 = Formula<double, double>;
using Formula3 = Formula<double, double, double>;

// Operands in the order of the functions below.
namespace Formulas {
extern const Formula2 EarningsPerShare, BookValuePerShare, SalesPerShare, PriceToEarnings;
extern const Formula3 PriceToSales;
extern const Formula2 PriceToDividend, PriceToBookValue, DividendYield, EarningsYield, DividendPayoutRatio,
    ProfitMargin, ReturnOnInvestments, ReturnOnEquity, CurrentRatio;
extern const Formula3 QuickRatio;
extern const Formula2 AvgCollectionPeriod, FixedAssetTurnover, TotalAssetTurnover, InventoryTurnover,
    MarketValueMillions, TimesInterestEarned, DebtToTotalAssets, DebtToEquity;
extern const Formula3 ReinvestmentRate;
}  // namespace Formulas

// The formulas under the report's rule. Every divisor is tested, and so is
// every operand unless a function says otherwise.
double EarningsPerShare(double netIncome, double shares);
double BookValuePerShare(double equity, double shares);
double SalesPerShare(double sales, double shares);
double PriceToEarnings(double price, double earningsPerShare);
double PriceToSales(double price, double shares, double sales);
double PriceToDividend(double price, double dividend);
double PriceToBookValue(double price, double bookValuePerShare);
double DividendYield(double dividend, double price);          // percent
double EarningsYield(double earningsPerShare, double price);  // percent
// Earnings first, although the dividend is the numerator.
double DividendPayoutRatio(double earningsPerShare, double dividend);  // percent
double ProfitMargin(double netIncome, double sales);                   // percent
double ReturnOnInvestments(double netIncome, double totalAssets);      // percent
double ReturnOnEquity(double netIncome, double equity);                // percent
double CurrentRatio(double currentAssets, double currentLiabilities);
// Only the liabilities are tested: with no inventory it is the current ratio.
double QuickRatio(double currentAssets, double inventory, double currentLiabilities);
// In days of a 360-day year.
double AvgCollectionPeriod(double receivables, double sales);
double FixedAssetTurnover(double sales, double fixedAssets);
double TotalAssetTurnover(double sales, double totalAssets);
double InventoryTurnover(double sales, double inventory);
double MarketValueMillions(double price, double shares);
double TimesInterestEarned(double incomeBeforeInterestAndTaxes, double interestExpense);
double DebtToTotalAssets(double totalDebt, double totalAssets);  // percent
double DebtToEquity(double totalDebt, double equity);            // percent
// Percent; only the book value is tested, so no earnings or no dividend still gives a rate.
double ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare);
