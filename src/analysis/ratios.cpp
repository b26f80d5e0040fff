#include "analysis/ratios.h"

#include <initializer_list>
#include <optional>

namespace {

// The one place that decides when a figure cannot be computed: any guarded
// operand exactly 0. No arithmetic is done then, so no division by zero.
template <typename Formula>
std::optional<double> Guarded(std::initializer_list<double> guarded, Formula formula) {
  for (double operand : guarded)
    if (operand == 0) return std::nullopt;
  return formula();
}

}  // namespace

// Each formula is written one operation at a time in its documented order,
// the constant second; a regrouped formula would differ in the last bits.
namespace Defined {

std::optional<double> EarningsPerShare(double netIncome, double shares) {
  return Guarded({netIncome, shares}, [=] { return netIncome / shares; });
}
std::optional<double> BookValuePerShare(double equity, double shares) {
  return Guarded({equity, shares}, [=] { return equity / shares; });
}
std::optional<double> SalesPerShare(double sales, double shares) {
  return Guarded({sales, shares}, [=] { return sales / shares; });
}
std::optional<double> PriceToEarnings(double price, double earningsPerShare) {
  return Guarded({price, earningsPerShare}, [=] { return price / earningsPerShare; });
}
std::optional<double> PriceToSales(double price, double shares, double sales) {
  return Guarded({price, shares, sales}, [=] { return (price * shares) / sales; });
}
std::optional<double> PriceToDividend(double price, double dividend) {
  return Guarded({price, dividend}, [=] { return price / dividend; });
}
std::optional<double> PriceToBookValue(double price, double bookValuePerShare) {
  return Guarded({price, bookValuePerShare}, [=] { return price / bookValuePerShare; });
}
std::optional<double> DividendYield(double dividend, double price) {
  return Guarded({dividend, price}, [=] { return (dividend * 100) / price; });
}
std::optional<double> EarningsYield(double earningsPerShare, double price) {
  return Guarded({earningsPerShare, price}, [=] { return (earningsPerShare / price) * 100; });
}
std::optional<double> DividendPayoutRatio(double earningsPerShare, double dividend) {
  return Guarded({earningsPerShare, dividend}, [=] { return (dividend * 100) / earningsPerShare; });
}
std::optional<double> ProfitMargin(double netIncome, double sales) {
  return Guarded({netIncome, sales}, [=] { return (netIncome / sales) * 100; });
}
std::optional<double> ReturnOnInvestments(double netIncome, double totalAssets) {
  return Guarded({netIncome, totalAssets}, [=] { return (netIncome / totalAssets) * 100; });
}
std::optional<double> ReturnOnEquity(double netIncome, double equity) {
  return Guarded({netIncome, equity}, [=] { return (netIncome / equity) * 100; });
}
std::optional<double> CurrentRatio(double currentAssets, double currentLiabilities) {
  return Guarded({currentAssets, currentLiabilities}, [=] { return currentAssets / currentLiabilities; });
}
std::optional<double> QuickRatio(double currentAssets, double inventory, double currentLiabilities) {
  return Guarded({currentAssets, inventory, currentLiabilities},
                 [=] { return (currentAssets - inventory) / currentLiabilities; });
}
std::optional<double> AvgCollectionPeriod(double receivables, double sales) {
  return Guarded({receivables, sales}, [=] { return receivables / (sales / 360); });
}
std::optional<double> FixedAssetTurnover(double sales, double fixedAssets) {
  return Guarded({sales, fixedAssets}, [=] { return sales / fixedAssets; });
}
std::optional<double> TotalAssetTurnover(double sales, double totalAssets) {
  return Guarded({sales, totalAssets}, [=] { return sales / totalAssets; });
}
std::optional<double> InventoryTurnover(double sales, double inventory) {
  return Guarded({sales, inventory}, [=] { return sales / inventory; });
}
std::optional<double> MarketValueMillions(double price, double shares) {
  return Guarded({price, shares}, [=] { return (price * shares) / 1000000; });
}
std::optional<double> TimesInterestEarned(double incomeBeforeInterestAndTaxes, double interestExpense) {
  return Guarded({incomeBeforeInterestAndTaxes, interestExpense},
                 [=] { return incomeBeforeInterestAndTaxes / interestExpense; });
}
std::optional<double> DebtToTotalAssets(double totalDebt, double totalAssets) {
  return Guarded({totalDebt, totalAssets}, [=] { return (totalDebt / totalAssets) * 100; });
}
std::optional<double> DebtToEquity(double totalDebt, double equity) {
  return Guarded({totalDebt, equity}, [=] { return (totalDebt / equity) * 100; });
}
std::optional<double> ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare) {
  return Guarded({bookValuePerShare}, [=] { return ((earningsPerShare - dividend) / bookValuePerShare) * 100; });
}

}  // namespace Defined

// The report shows a figure that cannot be computed as 0.
double EarningsPerShare(double netIncome, double shares) {
  return Defined::EarningsPerShare(netIncome, shares).value_or(0);
}
double BookValuePerShare(double equity, double shares) {
  return Defined::BookValuePerShare(equity, shares).value_or(0);
}
double SalesPerShare(double sales, double shares) { return Defined::SalesPerShare(sales, shares).value_or(0); }
double PriceToEarnings(double price, double earningsPerShare) {
  return Defined::PriceToEarnings(price, earningsPerShare).value_or(0);
}
double PriceToSales(double price, double shares, double sales) {
  return Defined::PriceToSales(price, shares, sales).value_or(0);
}
double PriceToDividend(double price, double dividend) { return Defined::PriceToDividend(price, dividend).value_or(0); }
double PriceToBookValue(double price, double bookValuePerShare) {
  return Defined::PriceToBookValue(price, bookValuePerShare).value_or(0);
}
double DividendYield(double dividend, double price) { return Defined::DividendYield(dividend, price).value_or(0); }
double EarningsYield(double earningsPerShare, double price) {
  return Defined::EarningsYield(earningsPerShare, price).value_or(0);
}
double DividendPayoutRatio(double earningsPerShare, double dividend) {
  return Defined::DividendPayoutRatio(earningsPerShare, dividend).value_or(0);
}
double ProfitMargin(double netIncome, double sales) { return Defined::ProfitMargin(netIncome, sales).value_or(0); }
double ReturnOnInvestments(double netIncome, double totalAssets) {
  return Defined::ReturnOnInvestments(netIncome, totalAssets).value_or(0);
}
double ReturnOnEquity(double netIncome, double equity) {
  return Defined::ReturnOnEquity(netIncome, equity).value_or(0);
}
double CurrentRatio(double currentAssets, double currentLiabilities) {
  return Defined::CurrentRatio(currentAssets, currentLiabilities).value_or(0);
}
double QuickRatio(double currentAssets, double inventory, double currentLiabilities) {
  return Defined::QuickRatio(currentAssets, inventory, currentLiabilities).value_or(0);
}
double AvgCollectionPeriod(double receivables, double sales) {
  return Defined::AvgCollectionPeriod(receivables, sales).value_or(0);
}
double FixedAssetTurnover(double sales, double fixedAssets) {
  return Defined::FixedAssetTurnover(sales, fixedAssets).value_or(0);
}
double TotalAssetTurnover(double sales, double totalAssets) {
  return Defined::TotalAssetTurnover(sales, totalAssets).value_or(0);
}
double InventoryTurnover(double sales, double inventory) {
  return Defined::InventoryTurnover(sales, inventory).value_or(0);
}
double MarketValueMillions(double price, double shares) {
  return Defined::MarketValueMillions(price, shares).value_or(0);
}
double TimesInterestEarned(double incomeBeforeInterestAndTaxes, double interestExpense) {
  return Defined::TimesInterestEarned(incomeBeforeInterestAndTaxes, interestExpense).value_or(0);
}
double DebtToTotalAssets(double totalDebt, double totalAssets) {
  return Defined::DebtToTotalAssets(totalDebt, totalAssets).value_or(0);
}
double DebtToEquity(double totalDebt, double equity) { return Defined::DebtToEquity(totalDebt, equity).value_or(0); }
double ReinvestmentRate(double earningsPerShare, double dividend, double bookValuePerShare) {
  return Defined::ReinvestmentRate(earningsPerShare, dividend, bookValuePerShare).value_or(0);
}
