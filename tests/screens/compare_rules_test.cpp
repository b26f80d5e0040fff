/*
 * Checks the rules behind the comparison list with no console or file involved: how a figure is
 * classed, which columns there are, how companies are ordered, and how a filter text is parsed and
 * applied. The records start from the worked example, usually with one field changed, so the
 * expected values can be worked out by hand. The sort test takes a small mixed list through the
 * sort and compares the file names that come out. The tests share no changing state and can run in
 * any order.
 */
#include "screens/compare_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/worked_example.h"

namespace {

using Kind = ComparedFigure::Kind;

// The worked example (price 50, ten shares, net income 25, equity 100,
// sales 200, dividend 2) with one field changed.
CompanyRecord With(double CompanyRecord::*field, double value) {
  CompanyRecord r = WorkedRecord();
  // The member pointer picks the field in a local copy, so no case affects another. Setting
  // NetIncome to -25 makes earnings per share -25 / 10 = -2.5 and the P/E 50 / -2.5 = -20.
  r.*field = value;
  return r;
}

}  // namespace

// A multiple of the price over a negative base says nothing, whatever its
// sign; the other figures keep theirs, and only a division by zero has none.
TEST(CompareRulesTest, FiguresAsTheTableShowsThem) {
  struct Case {
    const char* name;
    const char* key;
    CompanyRecord record;
    Kind is;
    // Checked for NotMeaningful as well as Number, since such a multiple still carries its
    // quotient; with Kind::None it is only a filler.
    double value;
  };
  const Case cases[] = {
      {"P/E", "price_to_earnings", WorkedRecord(), Kind::Number, 20},
      {"P/E of a loss", "price_to_earnings", With(&CompanyRecord::NetIncome, -25), Kind::NotMeaningful, -20},
      {"P/E without earnings", "price_to_earnings", With(&CompanyRecord::NetIncome, 0), Kind::None, 0},
      {"P/E of a loss at no price", "price_to_earnings",
       [] {
         // Two fields change here, which With cannot do alone. The quotient is zero, so its sign
         // cannot give the loss away: the class has to come from the negative base.
         CompanyRecord r = With(&CompanyRecord::NetIncome, -25);
         r.StockPrice = 0;
         return r;
       }(),
       Kind::NotMeaningful, 0},
      {"P/BV of a negative equity", "price_to_book_value", With(&CompanyRecord::StockholderEquity, -100),
       Kind::NotMeaningful, -5},
      {"P/S of negative sales", "price_to_sales", With(&CompanyRecord::GrossIncome, -200), Kind::NotMeaningful, -2.5},
      {"P/D of a negative dividend", "price_to_dividend", With(&CompanyRecord::Dividend, -2), Kind::NotMeaningful, -25},
      {"a negative price over a positive base is a number", "price_to_earnings", With(&CompanyRecord::StockPrice, -50),
       Kind::Number, -20},
      {"ROE of a loss is a number", "return_on_equity_pct", With(&CompanyRecord::NetIncome, -25), Kind::Number, -25},
      {"D/E of a negative equity is a number", "debt_to_equity_pct", With(&CompanyRecord::StockholderEquity, -100),
       Kind::Number, -150},
      {"current ratio without liabilities", "current_ratio", With(&CompanyRecord::CurrentLiabilities, 0), Kind::None,
       0},
      {"yield with no dividend", "dividend_yield_pct", With(&CompanyRecord::Dividend, 0), Kind::Number, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComparedFigure figure = CompareFigure(c.key, c.record);
    EXPECT_EQ(figure.Is, c.is);
    if (c.is != Kind::None) {
      EXPECT_DOUBLE_EQ(figure.Value, c.value);
    }
  }
}

// The order counts as well as the titles: the screen's tests reach a column by its position, three
// presses of Right from File being P/E.
TEST(CompareRulesTest, TheColumnsAreTheTablesDefaultOnes) {
  std::vector<std::string> titles;
  for (const std::string& key : CompareColumns()) titles.emplace_back(CompareTitle(key));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"File", "Name", "Price", "P/E", "Yield%", "P/BV", "ROE%", "Current", "D/E%"}));
}

namespace {

// Deliberately out of order, with two losses and two unreadable files so that the order inside
// each of those groups can be seen. Names do not follow the file names (C.KV is Gamma, D.KV is
// Delta), so a sort by name cannot pass by sorting files.
std::vector<ListedCompany> Companies() {
  const auto pe = [](const char* file, const char* name, double netIncome) {
    CompanyRecord r = With(&CompanyRecord::NetIncome, netIncome);  // P/E = 50 / (netIncome / 10)
    r.CompanyName = name;
    return ListedCompany{file, r};
  };
  return {
      pe("B.KV", "Beta", 50),     // P/E 10
      {"BAD.KV", std::nullopt},   // cannot be read
      pe("C.KV", "Gamma", -25),   // -20: n/m
      pe("D.KV", "Delta", 0),     // none
      pe("E.KV", "Epsilon", 25),  // 20
      pe("F.KV", "Zeta", -50),    // -10: n/m
      {"AAA.KV", std::nullopt},   // cannot be read
      pe("A.KV", "Alpha", 12.5),  // 40
  };
}

std::vector<std::string> Files(const std::vector<ListedCompany>& companies) {
  std::vector<std::string> files;
  for (const ListedCompany& c : companies) files.push_back(c.File);
  return files;
}

}  // namespace

// The order of --sort, both ways: values, then the multiples that mean
// nothing, then what cannot be computed, and the files that could not be
// read after all of them, except by file, where every file has its name.
TEST(CompareRulesTest, SortsAsSortDoesWithWhatCannotBeComputedLast) {
  struct Case {
    const char* key;
    bool descending;
    std::vector<std::string> files;
  };
  // By P/E ascending the values run 10, 20, 40, then -20, -10. Descending turns each of these two
  // groups round but leaves the groups in place, and AAA.KV stays before BAD.KV both ways.
  const Case cases[] = {
      {"price_to_earnings", false, {"B.KV", "E.KV", "A.KV", "C.KV", "F.KV", "D.KV", "AAA.KV", "BAD.KV"}},
      {"price_to_earnings", true, {"A.KV", "E.KV", "B.KV", "F.KV", "C.KV", "D.KV", "AAA.KV", "BAD.KV"}},
      {"name", false, {"A.KV", "B.KV", "D.KV", "E.KV", "C.KV", "F.KV", "AAA.KV", "BAD.KV"}},
      {"name", true, {"F.KV", "C.KV", "E.KV", "D.KV", "B.KV", "A.KV", "AAA.KV", "BAD.KV"}},
      {"file", false, {"A.KV", "AAA.KV", "B.KV", "BAD.KV", "C.KV", "D.KV", "E.KV", "F.KV"}},
      {"file", true, {"F.KV", "E.KV", "D.KV", "C.KV", "BAD.KV", "B.KV", "AAA.KV", "A.KV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.descending ? " descending" : " ascending"));
    // Built anew for each case because SortListed reorders the list in place; otherwise a case
    // would start from the order the one before it left.
    std::vector<ListedCompany> companies = Companies();
    SortListed(companies, c.key, c.descending);
    EXPECT_EQ(Files(companies), c.files);
    // Each company keeps its own period, or its lack of one.
    for (const ListedCompany& company : companies)
      EXPECT_EQ(company.Latest.has_value(), company.File != "BAD.KV" && company.File != "AAA.KV") << company.File;
  }
}

TEST(CompareRulesTest, FilterPassesTheCompaniesItsComparisonsHoldFor) {
  struct Case {
    const char* filter;
    CompanyRecord record;
    bool passes;
  };
  // The worked P/E is exactly 20, so < 20, <= 20 and >= 20 test the boundary itself.
  const Case cases[] = {
      {"price_to_earnings < 25", WorkedRecord(), true},
      {"price_to_earnings<20", WorkedRecord(), false},
      {"price_to_earnings <= 20", WorkedRecord(), true},
      {"price_to_earnings >= 20.0 and current_ratio > 1.5", WorkedRecord(), true},
      {"price_to_earnings >= 20 && current_ratio > 2", WorkedRecord(), false},
      {"return_on_equity_pct == 25", WorkedRecord(), true},
      {"return_on_equity_pct != 25", WorkedRecord(), false},
      {"net_income > -1e3", With(&CompanyRecord::NetIncome, -25), true},  // a stored number
      {"  stock_price   >   +49.5  ", WorkedRecord(), true},
      // A figure that cannot be computed passes no comparison, not even !=.
      {"current_ratio != 0", With(&CompanyRecord::CurrentLiabilities, 0), false},
      {"current_ratio < 1e300", With(&CompanyRecord::CurrentLiabilities, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const Result<CompanyFilter> filter = CompanyFilter::Parse(c.filter);
    // ASSERT leaves the whole test at the first filter that does not parse, so Passes is never
    // asked of a failed result.
    ASSERT_TRUE(filter.Ok()) << filter.Error.Where << ": " << filter.Error.What;
    EXPECT_EQ(filter.Value.Passes(c.record), c.passes);
  }
}

TEST(CompareRulesTest, AWrongFilterIsRefusedAtTheColumnOfItsFault) {
  struct Case {
    const char* filter;
    const char* where;
    const char* what;
  };
  // Columns count from 1 and point at the start of the faulty word, so 1.2.3 is faulted at 21 and
  // not at its second dot. When the text ends too soon the column is one past its end: 26
  // characters give column 27.
  const Case cases[] = {
      {"pe_ratio < 15", "column 1", "unknown key 'pe_ratio'"},
      {"price_to_earnings < 15 and foo > 2", "column 28", "unknown key 'foo'"},
      {"price_to_earnings 15", "column 19", "a comparison is expected: < <= > >= == !="},
      {"price_to_earnings = 15", "column 19", "a comparison is expected: < <= > >= == !="},
      {"price_to_earnings <", "column 20", "a number is expected"},
      {"price_to_earnings < fifteen", "column 21", "a number is expected"},
      {"price_to_earnings < 1.2.3", "column 21", "a number is expected"},
      {"price_to_earnings < 15 or current_ratio > 2", "column 24", "'and' is expected"},
      {"price_to_earnings < 15 and", "column 27", "a key is expected, such as price_to_earnings"},
      {"< 15", "column 1", "a key is expected, such as price_to_earnings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const Result<CompanyFilter> filter = CompanyFilter::Parse(c.filter);
    EXPECT_EQ(filter.Error.Kind, Failure::Refused);
    EXPECT_EQ(filter.Error.Where, c.where);
    EXPECT_EQ(filter.Error.What, c.what);
  }
}
