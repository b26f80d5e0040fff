#pragma once
// The 24 ratio formulas of the report, each a pure function of the figures
// passed in; which record fields go in is the report's business.
//
// Each function tests its guarded operands, in order, for exactly 0 (negative
// and tiny values pass). If one is 0 the result is 0, which also stands for a
// figure that cannot be computed. Every divisor is guarded, and all operands
// are unless a function says otherwise.

#include <optional>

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
// 0 when the inventory is 0: it does not fall back to the current ratio.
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
// Percent; only the book value is guarded, so no earnings or no dividend still gives a rate.
double ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare);

// The same formulas with nullopt for a figure that cannot be computed, so that
// exported data can tell it from a true 0. The functions above are these with
// 0 in its place.
namespace Defined {
std::optional<double> EarningsPerShare(double netIncome, double shares);
std::optional<double> BookValuePerShare(double equity, double shares);
std::optional<double> SalesPerShare(double sales, double shares);
std::optional<double> PriceToEarnings(double price, double earningsPerShare);
std::optional<double> PriceToSales(double price, double shares, double sales);
std::optional<double> PriceToDividend(double price, double dividend);
std::optional<double> PriceToBookValue(double price, double bookValuePerShare);
std::optional<double> DividendYield(double dividend, double price);
std::optional<double> EarningsYield(double earningsPerShare, double price);
std::optional<double> DividendPayoutRatio(double earningsPerShare, double dividend);
std::optional<double> ProfitMargin(double netIncome, double sales);
std::optional<double> ReturnOnInvestments(double netIncome, double totalAssets);
std::optional<double> ReturnOnEquity(double netIncome, double equity);
std::optional<double> CurrentRatio(double currentAssets, double currentLiabilities);
std::optional<double> QuickRatio(double currentAssets, double inventory, double currentLiabilities);
std::optional<double> AvgCollectionPeriod(double receivables, double sales);
std::optional<double> FixedAssetTurnover(double sales, double fixedAssets);
std::optional<double> TotalAssetTurnover(double sales, double totalAssets);
std::optional<double> InventoryTurnover(double sales, double inventory);
std::optional<double> MarketValueMillions(double price, double shares);
std::optional<double> TimesInterestEarned(double incomeBeforeInterestAndTaxes, double interestExpense);
std::optional<double> DebtToTotalAssets(double totalDebt, double totalAssets);
std::optional<double> DebtToEquity(double totalDebt, double equity);
std::optional<double> ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare);
}  // namespace Defined
