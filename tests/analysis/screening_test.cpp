#include "analysis/screening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/worked_example.h"

namespace {

// The worked example: P/E 20, current ratio 2, ROE 25%, dividend yield 4%,
// debt to equity 150%, EPS 2.5, book value per share 10.
ReportedCompany Worked() { return {"ACME", WorkedRecord()}; }

// Whether text reads and the company passes it; a fault fails the test.
bool Passes(const std::string& text, const ReportedCompany& company) {
  const ParsedFilter parsed = ParseFilter(text);
  EXPECT_TRUE(parsed.Ok()) << text << ": column " << parsed.Fault.Column << ": " << parsed.Fault.What;
  return parsed.Ok() && parsed.Filter->Passes(company);
}

}  // namespace

TEST(ScreeningTest, TheGrammarReadsAsWritten) {
  struct Case {
    const char* text;
    bool passes;
  };
  const Case cases[] = {
      {"pe < 25", true},
      {"pe < 15", false},
      {"P/E <= 20", true},
      {"p/e == 20", true},
      {"PE != 20", false},
      {"price_to_earnings >= 20", true},
      {"pe > 20", false},
      {"pe < 25 and current >= 2", true},
      {"pe < 15 or current >= 2", true},
      {"pe < 15 || roe > 30", false},
      {"pe < 25 && roe > 20", true},
      // not takes the whole comparison after it, and binds closer than and.
      {"not pe < 15", true},
      {"!pe < 15", true},
      {"!(pe < 15)", true},
      {"not pe < 15 and roe > 30", false},
      {"not (pe < 15 or roe > 30)", true},
      {"not not pe < 15", false},
      {"NOT pe < 15 AND roe > 20", true},
      // and binds closer than or.
      {"pe > 100 and current > 1 or roe > 20", true},
      {"pe > 100 and (current > 1 or roe > 20)", false},
      // Arithmetic, in its usual order.
      {"pe * 2 == 40", true},
      {"price / eps == 20", true},
      {"pe + 5 * 2 == 30", true},
      {"(pe + 5) * 2 == 50", true},
      {"roe / current / 2 == 6.25", true},
      {"-pe < 0", true},
      {"pe - -5 == 25", true},
      // The table's titles and the short names, letter case ignored.
      {"Yield% > 3.5", true},
      {"yield > 3.5", true},
      {"de == 150", true},
      {"D/E% == 150", true},
      {"FA Turn == 1.25", true},
      {"Mkt $M > 0", true},
      {"Current == 2", true},
      {"graham_number > 23.7 and graham < 23.8", true},
      // Numbers as a person writes them.
      {"1e1 < pe", true},
      {".5 < current", true},
      {"pe == 20.", true},
      // A value alone is true when it is not 0.
      {"pe", true},
      {"current - 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Passes(c.text, Worked()), c.passes);
  }
}

// A company whose figure cannot be computed, or has no meaning, does not
// pass, whatever the rest of the expression says; nor where the
// expression's own arithmetic divides by zero.
TEST(ScreeningTest, AFigureWithoutAValueFailsTheWholeExpression) {
  CompanyRecord noShares = WorkedRecord();
  noShares.SharesOutstanding = 0;  // no earnings per share, no P/E
  CompanyRecord loss = WorkedRecord();
  loss.NetIncome = -25;  // a P/E of -20: not meaningful
  ReportedCompany twoPeriods = Worked();
  twoPeriods.Before = WorkedRecord();
  struct Case {
    const char* text;
    ReportedCompany company;
    bool passes;
  };
  const Case cases[] = {
      {"pe > 0 or current > 0", {"NOSHARES", noShares}, false},
      {"not pe > 0", {"NOSHARES", noShares}, false},
      {"current > 0", {"NOSHARES", noShares}, true},
      {"pe < 15", {"LOSS", loss}, false},
      {"pe > -100", {"LOSS", loss}, false},
      {"eps < 0", {"LOSS", loss}, true},
      {"roe / (current - 2) > 1", Worked(), false},
      {"not (roe / (current - 2) > 1)", Worked(), false},
      {"roe / (current - 1) > 1", Worked(), true},
      {"revenue_growth_pct > -1000", Worked(), false},
      {"revenue_growth_pct == 0 and f_score_6 >= 0", twoPeriods, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " for " + c.company.File);
    EXPECT_EQ(Passes(c.text, c.company), c.passes);
  }
}

TEST(ScreeningTest, AFaultIsToldAtItsColumnAsTyped) {
  struct Case {
    const char* text;
    std::size_t column;
    std::string what;
  };
  const Case cases[] = {
      {"", 1, "the expression is empty"},
      {"   ", 1, "the expression is empty"},
      {"pe <", 5, "the expression ends too soon"},
      {"pe < 15 and", 12, "the expression ends too soon"},
      {"pe << 15", 5, "unexpected '<'"},
      {"pe < 15 and and roe > 2", 13, "unexpected 'and'"},
      {"pe * * 2", 6, "unexpected '*'"},
      {"* pe > 1", 1, "unexpected '*'"},
      {"pe = 15", 4, "unexpected '=' (== compares)"},
      {"pe < 15 & roe > 2", 9, "unexpected '&' (&& or and joins)"},
      {"pe ^ 2 > 1", 4, "unexpected '^'"},
      {"pe < 15 ? 1 : 0", 9, "unexpected '?'"},
      {"pe < 15, roe > 2", 8, "unexpected ','"},
      {"pe < 15 é", 9, "unexpected 'é'"},
      {"pe < 15)", 8, "')' closes nothing"},
      {"(pe < 15", 1, "'(' is never closed"},
      {"((pe < 15) and (roe > 2)", 1, "'(' is never closed"},
      {"pe < 15 roe", 9, "unexpected 'roe': an operator is missing before it"},
      {"pe < 15 P/E", 9, "unexpected 'P/E': an operator is missing before it"},
      {"pe 15 > 1", 4, "unexpected '15': an operator is missing before it"},
      {"pe (roe) > 1", 4, "unexpected '(': an operator is missing before it"},
      {"() > 1", 2, "unexpected ')': a value is missing before it"},
      {"0 < pe < 15", 8, "comparisons do not chain (join them with and)"},
      {"not", 4, "nothing to negate"},
      {"pe < 3 and not", 15, "nothing to negate"},
      {"not > 3", 5, "nothing to negate"},
      {"P/E < 1.2.3", 7, "'1.2.3' is not a number"},
      {"1e999 > pe", 1, "'1e999' is not a number"},
      {"pee < 15", 1, "unknown key 'pee'"},
      {"pe < 15 and dew > 1", 13, "unknown key 'dew'"},
      {"_pi > 3", 1, "unknown key '_pi'"},
      {"sqrt(pe) > 3", 1, "unknown key 'sqrt'"},
      {"stock_price > 3", 1, "unknown key 'stock_price'"},
      {"name == 3", 1, "'name' is a text, not a figure"},
      {"pe > 1 and Ticker == 3", 12, "'Ticker' is a text, not a figure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const ParsedFilter parsed = ParseFilter(c.text);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.Fault.Column, c.column);
    EXPECT_EQ(parsed.Fault.What, c.what);
  }
  EXPECT_EQ(ParseFilter("pee < 15").Fault.Nearest, "pe");
  EXPECT_EQ(ParseFilter("curent_ratio > 1").Fault.Nearest, "current_ratio");
}

TEST(ScreeningTest, NamesEachColumnOnceInTheOrderItAppears) {
  const ParsedFilter parsed = ParseFilter("pe < 15 and P/E > 2 and roe > price_to_earnings");
  ASSERT_TRUE(parsed.Ok());
  std::vector<std::string> keys;
  for (const ReportColumn& column : parsed.Filter->Columns()) keys.emplace_back(column.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"price_to_earnings", "return_on_equity_pct"}));
}

// One filter serves a run of companies: each evaluation starts afresh.
TEST(ScreeningTest, EachCompanyIsJudgedOnItsOwnFigures) {
  const ParsedFilter parsed = ParseFilter("roe / (current - 2) > 1 or pe < 30");
  ASSERT_TRUE(parsed.Ok());
  CompanyRecord liquid = WorkedRecord();
  liquid.CurrentAssets = 180;                     // current ratio 3
  EXPECT_FALSE(parsed.Filter->Passes(Worked()));  // divides by zero
  EXPECT_TRUE(parsed.Filter->Passes({"LIQUID", liquid}));
  EXPECT_FALSE(parsed.Filter->Passes(Worked()));
}
