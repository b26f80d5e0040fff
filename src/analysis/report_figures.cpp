#include "analysis/report_figures.h"

#include "analysis/ratios.h"

namespace {

using R = const CompanyRecord&;

// Earnings and book value per share are computed again for every figure that
// uses them; nothing derived is kept. As operands they are 0 when they cannot
// be computed, which the guards of the figures built on them then refuse.
double Eps(R r) { return EarningsPerShare(r.NetIncome, r.SharesOutstanding); }
double Bvps(R r) { return BookValuePerShare(r.StockholderEquity, r.SharesOutstanding); }

constexpr ReportSide L = ReportSide::Left, Rt = ReportSide::Right;

}  // namespace

const std::array<ReportFigure, 26> ReportFigures = {{
    {"Current Price        ", "current_price", 7, L, 4, false,
     [](R r) -> std::optional<double> { return r.StockPrice; }},
    {"Price to Earnings     ", "price_to_earnings", 7, Rt, 4, false,
     [](R r) { return Defined::PriceToEarnings(r.StockPrice, Eps(r)); }},
    {"Current Dividend     ", "current_dividend", 8, L, 4, false,
     [](R r) -> std::optional<double> { return r.Dividend; }},
    {"Price to Sales        ", "price_to_sales", 8, Rt, 4, false,
     [](R r) { return Defined::PriceToSales(r.StockPrice, r.SharesOutstanding, r.GrossIncome); }},
    {"Dividend Yield       ", "dividend_yield_pct", 9, L, 3, false,
     [](R r) { return Defined::DividendYield(r.Dividend, r.StockPrice); }},
    {"Price to Dividend     ", "price_to_dividend", 9, Rt, 3, false,
     [](R r) { return Defined::PriceToDividend(r.StockPrice, r.Dividend); }},
    {"Earnings Yield       ", "earnings_yield_pct", 10, L, 3, false,
     [](R r) { return Defined::EarningsYield(Eps(r), r.StockPrice); }},
    {"Price to Book Value   ", "price_to_book_value", 10, Rt, 3, false,
     [](R r) { return Defined::PriceToBookValue(r.StockPrice, Bvps(r)); }},
    {"Earnings per Share   ", "earnings_per_share", 11, L, 3, false,
     [](R r) { return Defined::EarningsPerShare(r.NetIncome, r.SharesOutstanding); }},
    {"Dividend Payout Ratio ", "dividend_payout_ratio_pct", 11, Rt, 3, false,
     [](R r) { return Defined::DividendPayoutRatio(Eps(r), r.Dividend); }},
    {"Book Value Per Share ", "book_value_per_share", 12, L, 4, false,
     [](R r) { return Defined::BookValuePerShare(r.StockholderEquity, r.SharesOutstanding); }},
    {"Sales Per Share       ", "sales_per_share", 12, Rt, 3, false,
     [](R r) { return Defined::SalesPerShare(r.GrossIncome, r.SharesOutstanding); }},
    {"Profit Margin        ", "profit_margin_pct", 15, L, 3, false,
     [](R r) { return Defined::ProfitMargin(r.NetIncome, r.GrossIncome); }},
    {"Return On Investments ", "return_on_investments_pct", 15, Rt, 3, false,
     [](R r) { return Defined::ReturnOnInvestments(r.NetIncome, r.TotalAssets); }},
    {"Current Ratio        ", "current_ratio", 16, L, 2, false,
     [](R r) { return Defined::CurrentRatio(r.CurrentAssets, r.CurrentLiabilities); }},
    {"Return On Equity      ", "return_on_equity_pct", 16, Rt, 3, false,
     [](R r) { return Defined::ReturnOnEquity(r.NetIncome, r.StockholderEquity); }},
    {"Quick Ratio          ", "quick_ratio", 17, L, 2, false,
     [](R r) { return Defined::QuickRatio(r.CurrentAssets, r.Inventory, r.CurrentLiabilities); }},
    {"Avg Collection Period ", "avg_collection_period", 17, Rt, 3, false,
     [](R r) { return Defined::AvgCollectionPeriod(r.AccountsReceivable, r.GrossIncome); }},
    {"Fixed Asset Turnover ", "fixed_asset_turnover", 18, L, 3, false,
     [](R r) { return Defined::FixedAssetTurnover(r.GrossIncome, r.FixedAssets); }},
    {"Total Asset Turnover  ", "total_asset_turnover", 18, Rt, 3, false,
     [](R r) { return Defined::TotalAssetTurnover(r.GrossIncome, r.TotalAssets); }},
    {"Market Value $mill   ", "market_value_millions", 19, L, 12, true,
     [](R r) { return Defined::MarketValueMillions(r.StockPrice, r.SharesOutstanding); }},
    {"Reinvestment Rate     ", "reinvestment_rate_pct", 19, Rt, 3, false,
     [](R r) { return Defined::ReinvestmentRate(Eps(r), r.Dividend, Bvps(r)); }},
    {"Inventory Turnover   ", "inventory_turnover", 20, L, 3, false,
     [](R r) { return Defined::InventoryTurnover(r.GrossIncome, r.Inventory); }},
    {"Times Interest Earned ", "times_interest_earned", 20, Rt, 3, false,
     [](R r) { return Defined::TimesInterestEarned(r.IncomeBeforeInterestAndTaxes, r.InterestExpense); }},
    {"Debt To Total Assets ", "debt_to_total_assets_pct", 21, L, 3, false,
     [](R r) { return Defined::DebtToTotalAssets(r.TotalDebt, r.TotalAssets); }},
    {"Debt To Equity        ", "debt_to_equity_pct", 21, Rt, 3, false,
     [](R r) { return Defined::DebtToEquity(r.TotalDebt, r.StockholderEquity); }},
}};
