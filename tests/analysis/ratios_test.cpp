/*
 * Checks the report's ratio formulas, looked up by key, by comparing doubles exactly. One path
 * starts from a whole record: Of hands it to the formula's Value, which picks its own operands.
 * The other skips the record: Applied passes chosen operands straight to Apply, so a test can zero
 * a single operand or pick values that expose rounding. Both paths use Rule::Report, under which a
 * guarded zero gives 0 instead of an absent value.
 */
#include "analysis/ratios.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/report_figures.h"
#include "support/worked_example.h"

namespace {

// An unknown key records a failure naming the key, then falls back to the first figure's formula
// because the function must return a reference. The test therefore runs on, and further mismatches
// for that key are only consequences of the failed lookup. EXPECT is needed here: ASSERT returns
// without a value, which this return type does not allow.
const Formula& FormulaOf(std::string_view key) {
  const ReportFigure* figure = ReportFigureNamed(key);
  EXPECT_NE(figure, nullptr) << key;
  return figure != nullptr ? figure->Compute : ReportFigures.front().Compute;
}

// The figure of the record under the report's rule, its operands taken from
// the record's fields as the report takes them.
double Of(const CompanyRecord& r, std::string_view key) { return *FormulaOf(key).Value(r, Rule::Report); }

// The formula under the report's rule from the operands given, in order.
double Applied(std::string_view key, std::vector<std::optional<double>> operands) {
  // The dereference relies on the report's rule yielding a number even when a divisor is 0.
  // Operands go in formula order, so for quick_ratio they are current assets, inventory and
  // current liabilities.
  return *FormulaOf(key).Apply(Rule::Report, operands);
}

}  // namespace

// Follows one record through every formula in the table. For example, net income 25 over 10 shares
// earns 2.5 a share, and a price of 50 over that gives a price to earnings of 20.
TEST(RatiosTest, WorkedExample) {
  const CompanyRecord r = WorkedRecord();
  struct Case {
    const char* key;
    double want;
  };
  // The wants are literals where the exact result is a short decimal. 0.0005 has no exact double,
  // but 500 / 1000000 rounds to the same one as the literal. The quick ratio has no finite
  // decimal, so it is written as the division itself, (120 - 40) / 60.
  const Case cases[] = {
      {"earnings_per_share", 2.5},    {"book_value_per_share", 10},
      {"sales_per_share", 20},        {"price_to_earnings", 20},
      {"price_to_sales", 2.5},        {"price_to_dividend", 25},
      {"price_to_book_value", 5},     {"dividend_yield_pct", 4},
      {"earnings_yield_pct", 5},      {"dividend_payout_ratio_pct", 80},
      {"profit_margin_pct", 12.5},    {"return_on_investments_pct", 6.25},
      {"return_on_equity_pct", 25},   {"current_ratio", 2},
      {"quick_ratio", 80.0 / 60.0},   {"avg_collection_period", 54},
      {"fixed_asset_turnover", 1.25}, {"total_asset_turnover", 0.5},
      {"inventory_turnover", 5},      {"market_value_millions", 0.0005},
      {"times_interest_earned", 5},   {"debt_to_total_assets_pct", 37.5},
      {"debt_to_equity_pct", 150},    {"reinvestment_rate_pct", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Of(r, c.key), c.want);  // exact: each is one or two correctly rounded steps
  }
}

// Each formula against a zero in each operand: a guarded one gives 0 with no
// arithmetic, an unguarded one still computes.
TEST(RatiosTest, ZeroInAGuardedOperandGivesZero) {
  struct Case {
    const char* key;
    std::size_t arity;
    // Bit i stands for operand i + 1, lowest bit first. The value 0b100 on quick_ratio guards just
    // the third operand, the current liabilities.
    unsigned guarded;
  };
  const Case cases[] = {
      {"earnings_per_share", 2, 0b11},    {"book_value_per_share", 2, 0b11},
      {"sales_per_share", 2, 0b11},       {"price_to_earnings", 2, 0b11},
      {"price_to_sales", 3, 0b111},       {"price_to_dividend", 2, 0b11},
      {"price_to_book_value", 2, 0b11},   {"dividend_yield_pct", 2, 0b11},
      {"earnings_yield_pct", 2, 0b11},    {"dividend_payout_ratio_pct", 2, 0b11},
      {"profit_margin_pct", 2, 0b11},     {"return_on_investments_pct", 2, 0b11},
      {"return_on_equity_pct", 2, 0b11},  {"current_ratio", 2, 0b11},
      {"quick_ratio", 3, 0b100},          {"avg_collection_period", 2, 0b11},
      {"fixed_asset_turnover", 2, 0b11},  {"total_asset_turnover", 2, 0b11},
      {"inventory_turnover", 2, 0b11},    {"market_value_millions", 2, 0b11},
      {"times_interest_earned", 2, 0b11}, {"debt_to_total_assets_pct", 2, 0b11},
      {"debt_to_equity_pct", 2, 0b11},    {"reinvestment_rate_pct", 3, 0b100},
  };
  for (const Case& c : cases) {
    // Checked before the operands are built, since both the resize and the loop bound trust this
    // count. A mismatch ends the whole test, not just this case.
    ASSERT_EQ(FormulaOf(c.key).Arity(), c.arity) << c.key;
    for (std::size_t zeroAt = 0; zeroAt < c.arity; ++zeroAt) {
      SCOPED_TRACE(::testing::Message() << c.key << ", operand " << zeroAt + 1 << " zero");
      std::vector<std::optional<double>> operands = {3, 5, 7};  // no formula gives 0 from these
      operands.resize(c.arity);
      operands[zeroAt] = 0;
      const double got = Applied(c.key, operands);
      // With quick_ratio and a zero first operand, 0b100 & 0b001 is 0, so the formula must still
      // compute (0 - 5) / 7. With the third operand zero the bit matches and the result must be 0.
      if (c.guarded & (1u << zeroAt))
        EXPECT_EQ(got, 0);
      else
        EXPECT_NE(got, 0);
    }
  }
}

// Here the zeros sit in record fields, so they reach a formula through the figures derived from
// them. Without net income, earnings per share is 0 and price to earnings is guarded to 0, yet the
// reinvestment rate guards just the book value and still computes (0 - 2) / 10 * 100 = -20.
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
  // The guard compares with exactly 0 and has no tolerance, so 1e-30 shares count as shares and
  // the division goes ahead.
  CompanyRecord tinyShares = WorkedRecord();
  tinyShares.SharesOutstanding = 1e-30;
  CompanyRecord loss = WorkedRecord();
  loss.NetIncome = -25;

  struct Case {
    const char* name;
    double got, want;
  };
  // The got values are computed while this array is built, before the loop sets its trace. A
  // failed lookup is therefore reported with the formula's key, not with the case's name.
  const Case cases[] = {
      {"no inventory: quick ratio is the current ratio", Of(noInventory, "quick_ratio"), 2},
      {"no current assets: quick ratio -inventory / current liabilities", Of(noCurrentAssets, "quick_ratio"),
       -40.0 / 60.0},
      {"no current assets: current ratio 0", Of(noCurrentAssets, "current_ratio"), 0},
      {"no inventory: inventory turnover 0", Of(noInventory, "inventory_turnover"), 0},
      {"no dividend: dividend yield 0", Of(noDividend, "dividend_yield_pct"), 0},
      {"no dividend: price to dividend 0", Of(noDividend, "price_to_dividend"), 0},
      {"no dividend: payout ratio 0", Of(noDividend, "dividend_payout_ratio_pct"), 0},
      {"no dividend: reinvestment rate is EPS / BVPS * 100", Of(noDividend, "reinvestment_rate_pct"), 25},
      {"no net income: earnings per share 0", Of(noIncome, "earnings_per_share"), 0},
      {"no net income: price to earnings 0", Of(noIncome, "price_to_earnings"), 0},
      {"no net income: reinvestment rate -dividend / BVPS * 100", Of(noIncome, "reinvestment_rate_pct"), -20},
      {"no current liabilities: current ratio 0", Of(noLiabilities, "current_ratio"), 0},
      {"no current liabilities: quick ratio 0", Of(noLiabilities, "quick_ratio"), 0},
      {"tiny shares pass: earnings per share", Of(tinyShares, "earnings_per_share"), 25 / 1e-30},
      {"loss: earnings per share", Of(loss, "earnings_per_share"), -2.5},
      {"loss: price to earnings", Of(loss, "price_to_earnings"), -20},
      {"loss: earnings yield", Of(loss, "earnings_yield_pct"), -5},
      {"loss: profit margin", Of(loss, "profit_margin_pct"), -12.5},
      {"loss: return on investments", Of(loss, "return_on_investments_pct"), -6.25},
      {"loss: return on equity", Of(loss, "return_on_equity_pct"), -25},
      {"loss: payout ratio", Of(loss, "dividend_payout_ratio_pct"), -80},
      {"loss: reinvestment rate", Of(loss, "reinvestment_rate_pct"), -45},
      {"all zero: price to sales", Of(CompanyRecord{}, "price_to_sales"), 0},
      {"all zero: reinvestment rate", Of(CompanyRecord{}, "reinvestment_rate_pct"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// Doubles round after each step, so formulas that are equal in algebra can differ in the last bit.
// For 0.1 and 0.7, multiplying by 100 first ends in ...286 and dividing first ends in ...288.
TEST(RatiosTest, StepsRunInTheirDocumentedOrder) {
  // Operands for which the regrouped formula rounds differently; each want is
  // the documented order's double, and its neighbour is the regrouping's.
  struct Case {
    const char* name;
    double got, want;
  };
  const Case cases[] = {
      {"(d * 100) / p, not (d / p) * 100", Applied("dividend_yield_pct", {0.1, 0.7}), 14.285714285714286},
      {"(e / p) * 100, not (e * 100) / p", Applied("earnings_yield_pct", {0.1, 0.7}), 14.285714285714288},
      {"(d * 100) / e, not (d / e) * 100", Applied("dividend_payout_ratio_pct", {0.1, 0.3}), 300.0},
      {"r / (g / 360), not (r * 360) / g", Applied("avg_collection_period", {0.1, 0.3}), 120.00000000000001},
      {"(p * s) / g, not p * (s / g)", Applied("price_to_sales", {0.1, 0.1, 0.1}), 0.10000000000000002},
      {"(p * s) / 1000000, not p * (s / 1000000)", Applied("market_value_millions", {0.1, 0.7}), 6.999999999999999e-08},
      {"((e - d) / b) * 100, not ((e - d) * 100) / b", Applied("reinvestment_rate_pct", {0.1, 0.3, 0.1}),
       -199.99999999999997},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stay an exact comparison: EXPECT_DOUBLE_EQ accepts a difference of 4 units in the last
    // place and would let the regrouped formula pass.
    EXPECT_EQ(c.got, c.want);
  }
}
