#include "analysis/ratios.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/worked_example.h"

namespace {

// The 24 functions as the report calls them, from record fields.
struct Ratios {
  double Eps, Bvps, Sps, Pe, Ps, Pd, Pb, Dy, Ey, Payout, Margin, Roi, Roe, Current, Quick, Collection, FixedTurn,
      TotalTurn, InventoryTurn, MarketValue, Tie, DebtAssets, DebtEquity, Reinvestment;
};

Ratios Of(const CompanyRecord& r) {
  const double eps = EarningsPerShare(r.NetIncome, r.SharesOutstanding);
  const double bvps = BookValuePerShare(r.StockholderEquity, r.SharesOutstanding);
  return {eps,
          bvps,
          SalesPerShare(r.GrossIncome, r.SharesOutstanding),
          PriceToEarnings(r.StockPrice, eps),
          PriceToSales(r.StockPrice, r.SharesOutstanding, r.GrossIncome),
          PriceToDividend(r.StockPrice, r.Dividend),
          PriceToBookValue(r.StockPrice, bvps),
          DividendYield(r.Dividend, r.StockPrice),
          EarningsYield(eps, r.StockPrice),
          DividendPayoutRatio(eps, r.Dividend),
          ProfitMargin(r.NetIncome, r.GrossIncome),
          ReturnOnInvestments(r.NetIncome, r.TotalAssets),
          ReturnOnEquity(r.NetIncome, r.StockholderEquity),
          CurrentRatio(r.CurrentAssets, r.CurrentLiabilities),
          QuickRatio(r.CurrentAssets, r.Inventory, r.CurrentLiabilities),
          AvgCollectionPeriod(r.AccountsReceivable, r.GrossIncome),
          FixedAssetTurnover(r.GrossIncome, r.FixedAssets),
          TotalAssetTurnover(r.GrossIncome, r.TotalAssets),
          InventoryTurnover(r.GrossIncome, r.Inventory),
          MarketValueMillions(r.StockPrice, r.SharesOutstanding),
          TimesInterestEarned(r.IncomeBeforeInterestAndTaxes, r.InterestExpense),
          DebtToTotalAssets(r.TotalDebt, r.TotalAssets),
          DebtToEquity(r.TotalDebt, r.StockholderEquity),
          ReinvestmentRate(eps, r.Dividend, bvps)};
}

}  // namespace

TEST(RatiosTest, WorkedExample) {
  const Ratios got = Of(WorkedRecord());
  struct Case {
    const char* name;
    double got, want;
  };
  const Case cases[] = {
      {"earnings per share", got.Eps, 2.5},
      {"book value per share", got.Bvps, 10},
      {"sales per share", got.Sps, 20},
      {"price to earnings", got.Pe, 20},
      {"price to sales", got.Ps, 2.5},
      {"price to dividend", got.Pd, 25},
      {"price to book value", got.Pb, 5},
      {"dividend yield", got.Dy, 4},
      {"earnings yield", got.Ey, 5},
      {"dividend payout ratio", got.Payout, 80},
      {"profit margin", got.Margin, 12.5},
      {"return on investments", got.Roi, 6.25},
      {"return on equity", got.Roe, 25},
      {"current ratio", got.Current, 2},
      {"quick ratio", got.Quick, 80.0 / 60.0},
      {"avg collection period", got.Collection, 54},
      {"fixed asset turnover", got.FixedTurn, 1.25},
      {"total asset turnover", got.TotalTurn, 0.5},
      {"inventory turnover", got.InventoryTurn, 5},
      {"market value in millions", got.MarketValue, 0.0005},
      {"times interest earned", got.Tie, 5},
      {"debt to total assets", got.DebtAssets, 37.5},
      {"debt to equity", got.DebtEquity, 150},
      {"reinvestment rate", got.Reinvestment, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);  // exact: each is one or two correctly rounded steps
  }
}

// Each function against a zero in each operand: a guarded one gives 0 with no
// arithmetic, an unguarded one still computes.
TEST(RatiosTest, ZeroInAGuardedOperandGivesZero) {
  using F3 = std::function<double(double, double, double)>;
  struct Case {
    const char* name;
    int arity;
    unsigned guarded;
    F3 f;
  };
  const auto two = [](double (*f)(double, double)) { return F3([f](double a, double b, double) { return f(a, b); }); };
  const Case cases[] = {
      {"EarningsPerShare", 2, 0b11, two(EarningsPerShare)},
      {"BookValuePerShare", 2, 0b11, two(BookValuePerShare)},
      {"SalesPerShare", 2, 0b11, two(SalesPerShare)},
      {"PriceToEarnings", 2, 0b11, two(PriceToEarnings)},
      {"PriceToSales", 3, 0b111, PriceToSales},
      {"PriceToDividend", 2, 0b11, two(PriceToDividend)},
      {"PriceToBookValue", 2, 0b11, two(PriceToBookValue)},
      {"DividendYield", 2, 0b11, two(DividendYield)},
      {"EarningsYield", 2, 0b11, two(EarningsYield)},
      {"DividendPayoutRatio", 2, 0b11, two(DividendPayoutRatio)},
      {"ProfitMargin", 2, 0b11, two(ProfitMargin)},
      {"ReturnOnInvestments", 2, 0b11, two(ReturnOnInvestments)},
      {"ReturnOnEquity", 2, 0b11, two(ReturnOnEquity)},
      {"CurrentRatio", 2, 0b11, two(CurrentRatio)},
      {"QuickRatio", 3, 0b100, QuickRatio},
      {"AvgCollectionPeriod", 2, 0b11, two(AvgCollectionPeriod)},
      {"FixedAssetTurnover", 2, 0b11, two(FixedAssetTurnover)},
      {"TotalAssetTurnover", 2, 0b11, two(TotalAssetTurnover)},
      {"InventoryTurnover", 2, 0b11, two(InventoryTurnover)},
      {"MarketValueMillions", 2, 0b11, two(MarketValueMillions)},
      {"TimesInterestEarned", 2, 0b11, two(TimesInterestEarned)},
      {"DebtToTotalAssets", 2, 0b11, two(DebtToTotalAssets)},
      {"DebtToEquity", 2, 0b11, two(DebtToEquity)},
      {"ReinvestmentRate", 3, 0b100, ReinvestmentRate},
  };
  for (const Case& c : cases) {
    for (int zeroAt = 0; zeroAt < c.arity; ++zeroAt) {
      SCOPED_TRACE(::testing::Message() << c.name << ", operand " << zeroAt + 1 << " zero");
      double operands[3] = {3, 5, 7};  // no formula gives 0 from these
      operands[zeroAt] = 0;
      const double got = c.f(operands[0], operands[1], operands[2]);
      if (c.guarded & (1u << zeroAt))
        EXPECT_EQ(got, 0);
      else
        EXPECT_NE(got, 0);
    }
  }
}

TEST(RatiosTest, ZeroGuardsAsTheReportSeesThem) {
  CompanyRecord noInventory = WorkedRecord();
  noInventory.Inventory = 0;
  CompanyRecord noCurrentAssets = WorkedRecord();
  noCurrentAssets.CurrentAssets = 0;
  CompanyRecord noDividend = WorkedRecord();
  noDividend.Dividend = 0;
  CompanyRecord noIncome = WorkedRecord();
  noIncome.NetIncome = 0;
  CompanyRecord noLiabilities = WorkedRecord();
  noLiabilities.CurrentLiabilities = 0;
  CompanyRecord tinyShares = WorkedRecord();
  tinyShares.SharesOutstanding = 1e-30;
  CompanyRecord loss = WorkedRecord();
  loss.NetIncome = -25;

  struct Case {
    const char* name;
    double got, want;
  };
  const Case cases[] = {
      {"no inventory: quick ratio is the current ratio", Of(noInventory).Quick, 2},
      {"no current assets: quick ratio -inventory / current liabilities", Of(noCurrentAssets).Quick, -40.0 / 60.0},
      {"no current assets: current ratio 0", Of(noCurrentAssets).Current, 0},
      {"no inventory: inventory turnover 0", Of(noInventory).InventoryTurn, 0},
      {"no dividend: dividend yield 0", Of(noDividend).Dy, 0},
      {"no dividend: price to dividend 0", Of(noDividend).Pd, 0},
      {"no dividend: payout ratio 0", Of(noDividend).Payout, 0},
      {"no dividend: reinvestment rate is EPS / BVPS * 100", Of(noDividend).Reinvestment, 25},
      {"no net income: earnings per share 0", Of(noIncome).Eps, 0},
      {"no net income: price to earnings 0", Of(noIncome).Pe, 0},
      {"no net income: reinvestment rate -dividend / BVPS * 100", Of(noIncome).Reinvestment, -20},
      {"no current liabilities: current ratio 0", Of(noLiabilities).Current, 0},
      {"no current liabilities: quick ratio 0", Of(noLiabilities).Quick, 0},
      {"tiny shares pass: earnings per share", Of(tinyShares).Eps, 25 / 1e-30},
      {"loss: earnings per share", Of(loss).Eps, -2.5},
      {"loss: price to earnings", Of(loss).Pe, -20},
      {"loss: earnings yield", Of(loss).Ey, -5},
      {"loss: profit margin", Of(loss).Margin, -12.5},
      {"loss: return on investments", Of(loss).Roi, -6.25},
      {"loss: return on equity", Of(loss).Roe, -25},
      {"loss: payout ratio", Of(loss).Payout, -80},
      {"loss: reinvestment rate", Of(loss).Reinvestment, -45},
      {"all zero: price to sales", Of(CompanyRecord{}).Ps, 0},
      {"all zero: reinvestment rate", Of(CompanyRecord{}).Reinvestment, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(RatiosTest, StepsRunInTheirDocumentedOrder) {
  // Operands for which the regrouped formula rounds differently; each want is
  // the documented order's double, and its neighbour is the regrouping's.
  struct Case {
    const char* name;
    double got, want;
  };
  const Case cases[] = {
      {"(d * 100) / p, not (d / p) * 100", DividendYield(0.1, 0.7), 14.285714285714286},
      {"(e / p) * 100, not (e * 100) / p", EarningsYield(0.1, 0.7), 14.285714285714288},
      {"(d * 100) / e, not (d / e) * 100", DividendPayoutRatio(0.1, 0.3), 300.0},
      {"r / (g / 360), not (r * 360) / g", AvgCollectionPeriod(0.1, 0.3), 120.00000000000001},
      {"(p * s) / g, not p * (s / g)", PriceToSales(0.1, 0.1, 0.1), 0.10000000000000002},
      {"(p * s) / 1000000, not p * (s / 1000000)", MarketValueMillions(0.1, 0.7), 6.999999999999999e-08},
      {"((e - d) / b) * 100, not ((e - d) * 100) / b", ReinvestmentRate(0.1, 0.3, 0.1), -199.99999999999997},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}
