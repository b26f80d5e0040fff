#include "analysis/report_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/report_figures.h"
#include "platform/text.h"
#include "support/worked_example.h"

namespace {

// The worked example with its dividend set: price to dividend is 50 / dividend,
// and undefined for no dividend.
ReportedCompany WithDividend(std::string file, double dividend, std::string name = "Acme Widgets") {
  CompanyRecord r = WorkedRecord();
  r.Dividend = dividend;
  r.CompanyName = name;
  return {std::move(file), r};
}

// Reduces a sorted list to its file names in the order they stand, so that a failed comparison
// prints a few letters instead of whole records.
std::vector<std::string> Files(const std::vector<ReportedCompany>& companies) {
  std::vector<std::string> files;
  for (const ReportedCompany& c : companies) files.push_back(c.File);
  return files;
}

}  // namespace

TEST(ReportTableTest, SortsEitherWayWithUndefinedLastAndTiesByFile) {
  // C stands before A here, though both have a ratio of 25, so leaving ties in their given order
  // would not pass. D has 50 / 4 = 12.5; E and B have no dividend and so no ratio.
  const std::vector<ReportedCompany> given = {
      WithDividend("E", 0, "b"), WithDividend("C", 2, "a"), WithDividend("D", 4, "b"),
      WithDividend("A", 2, "c"), WithDividend("B", 0, "a"),
  };
  struct Case {
    const char* key;
    bool descending;
    std::vector<std::string> want;
  };
  // The direction turns only the defined values round. Descending by ratio gives A, C (25), then D
  // (12.5), with the undefined B, E still last and ties still by ascending file. Descending by
  // name gives A ("c"), then D, E ("b"), then B, C ("a").
  const Case cases[] = {
      {"price_to_dividend", false, {"D", "A", "C", "B", "E"}},
      {"price_to_dividend", true, {"A", "C", "D", "B", "E"}},
      {"name", false, {"B", "C", "D", "E", "A"}},
      {"name", true, {"A", "D", "E", "B", "C"}},
      {"file", true, {"E", "D", "C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.descending ? " descending" : ""));
    // SortReported works in place, so each case needs a fresh copy; otherwise it would start from
    // the order the case before it left.
    std::vector<ReportedCompany> companies = given;
    SortReported(companies, c.key, c.descending);
    EXPECT_EQ(Files(companies), c.want);
  }
}

// Dates in any of the forms that read as dates go by their day, whatever the
// text says; the other dates follow them in either direction, by their text.
TEST(ReportTableTest, SortsDatesByTheDayTheyNameAndTheOthersAfterThemByText) {
  const auto dated = [](std::string file, const char* date) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = date;
    return ReportedCompany{std::move(file), r};
  };
  const std::vector<ReportedCompany> given = {
      dated("A", "1/5/24"),   dated("B", "FY 2022"), dated("C", "12/31/23"), dated("D", "01/05/24"),
      dated("E", "6/3/1999"), dated("F", "Q3"),      dated("G", "13/1/23"),
  };
  struct Case {
    bool descending;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // 1999 before 2023, the same day written two ways by file; "13/1/23" is no day.
      {false, {"E", "C", "A", "D", "G", "B", "F"}},
      {true, {"A", "D", "C", "E", "F", "B", "G"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descending ? "descending" : "ascending");
    std::vector<ReportedCompany> companies = given;
    SortReported(companies, "date", c.descending);
    EXPECT_EQ(Files(companies), c.want);
  }
}

TEST(ReportTableTest, AlignsTheColumnsAndLeavesOutWhatDoesNotFit) {
  // The byte 0x82 in the record comes out as é, which takes two bytes in UTF-8 but one column on
  // screen.
  const std::vector<ReportedCompany> companies = {WithDividend("ACME.KV", 2), WithDividend("Z", 0, "Caf\x82")};
  const std::vector<std::string> columns = {"name", "price_to_dividend", "ticker"};
  // A width of 0 sets no limit. The last column is not padded: "ACME" ends its line although the
  // heading "Ticker" is wider.
  const ReportTable whole = FormatReportTable(companies, columns, 0);
  EXPECT_EQ(whole.Text,
            "Name            P/D  Ticker\n"
            "Acme Widgets  25.00  ACME\n"
            "Café              -  ACME\n");  // one column for é, however many bytes
  EXPECT_TRUE(whole.LeftOut.empty());

  // With the name cut to ten, the three columns still need 10 + 2 + 5 + 2 + 6 = 25, so the ticker
  // goes. The uncut name then fits again, as 12 + 2 + 5 = 19.
  const ReportTable narrow = FormatReportTable(companies, columns, 20);
  EXPECT_EQ(narrow.Text, "Name            P/D\nAcme Widgets  25.00\nCafé              -\n");
  EXPECT_EQ(narrow.LeftOut, (std::vector<std::string>{"ticker"}));

  // Names are not cut below ten columns, the mark included, so this table stays wider than the
  // five asked for.
  const ReportTable tiny = FormatReportTable(companies, columns, 5);
  EXPECT_EQ(tiny.Text, "Name\nAcme Widg…\nCafé\n");  // the first column stays, its names cut
  EXPECT_EQ(tiny.LeftOut, (std::vector<std::string>{"price_to_dividend", "ticker"}));
}

TEST(ReportTableTest, EveryKeyIsKnownAndTheDefaultsFitAnEightyColumnTerminal) {
  for (const ReportFigure& f : ReportFigures) EXPECT_TRUE(IsReportKey(f.Key)) << f.Key;
  for (const char* key : {"file", "name", "ticker", "date"}) EXPECT_TRUE(IsReportKey(key)) << key;
  EXPECT_FALSE(IsReportKey("stock_price"));  // a stored number, not a figure of the report
  const std::vector<ReportedCompany> companies = {WithDividend("ACME.KV", 2)};
  // LeftOut tells only of columns that went; a shortened name would not show in this check.
  EXPECT_TRUE(FormatReportTable(companies, DefaultTableColumns, 80).LeftOut.empty());
}

// A file name's columns are what a terminal shows: a wide character takes
// two, a combining mark none, so the columns after it stay in line.
TEST(ReportTableTest, WideAndCombiningFileNamesKeepTheColumnsAligned) {
  // All three names take seven columns: two wide characters plus ".KV" make 4 + 3, and the accent
  // adds none to "Cafe.KV". The first two are nine bytes long, so padding by bytes would shift
  // their figures.
  const std::vector<ReportedCompany> companies = {WithDividend("日本.KV", 2), WithDividend("Cafe\u0301.KV", 4),
                                                  WithDividend("ACME.KV", 0)};
  const std::vector<std::string> columns = {"file", "price_to_dividend", "ticker"};
  EXPECT_EQ(FormatReportTable(companies, columns, 0).Text,
            "File       P/D  Ticker\n"
            "日本.KV  25.00  ACME\n"
            "Cafe\u0301.KV  12.50  ACME\n"
            "ACME.KV      -  ACME\n");
}

// On a narrow terminal the names give way first, to no fewer than ten
// columns, and only then columns go, from the right, never file nor the one
// sorted by.
TEST(ReportTableTest, NarrowTerminalCutsTheNamesThenLeavesOutColumnsButNeverFileNorTheSortKey) {
  const std::vector<ReportedCompany> companies = {WithDividend("ACME.KV", 2, "Acme Widgets and Gadgets"),
                                                  WithDividend("Z.KV", 0, "Zed")};
  struct Case {
    const char* name;
    std::vector<std::string> columns;
    std::size_t width;
    std::string keep, cutMark;
    std::string want;
    std::vector<std::string> leftOut;
  };
  const std::vector<std::string> fileNamePrice = {"file", "name", "price_to_dividend", "current_price"};
  const Case cases[] = {
      {"wide enough: nothing cut",
       fileNamePrice,
       47,
       "",
       "…",
       "File     Name                        P/D  Price\n"
       "ACME.KV  Acme Widgets and Gadgets  25.00  50.00\n"
       "Z.KV     Zed                           -  50.00\n",
       {}},
      {"one column short: the name loses one",
       fileNamePrice,
       46,
       "",
       "…",
       "File     Name                       P/D  Price\n"
       "ACME.KV  Acme Widgets and Gadge…  25.00  50.00\n"
       "Z.KV     Zed                          -  50.00\n",
       {}},
      {"the name as short as it goes",
       fileNamePrice,
       33,
       "",
       "…",
       "File     Name          P/D  Price\n"
       "ACME.KV  Acme Widg…  25.00  50.00\n"
       "Z.KV     Zed             -  50.00\n",
       {}},
      {"then the last column goes, and the name has room again",
       fileNamePrice,
       32,
       "",
       "…",
       "File     Name                P/D\n"
       "ACME.KV  Acme Widgets an…  25.00\n"
       "Z.KV     Zed                   -\n",
       {"current_price"}},
      {"the sort key stays, the column before it goes",
       fileNamePrice,
       32,
       "current_price",
       "…",
       "File     Name              Price\n"
       "ACME.KV  Acme Widgets an…  50.00\n"
       "Z.KV     Zed               50.00\n",
       {"price_to_dividend"}},
      {"file stays wherever it is",
       {"name", "ticker", "file"},
       20,
       "",
       "…",
       "Name         File\n"
       "Acme Widge…  ACME.KV\n"
       "Zed          Z.KV\n",
       {"ticker"}},
      {"nothing left to leave out: longer than the terminal",
       {"file", "current_price"},
       8,
       "current_price",
       "…",
       "File     Price\n"
       "ACME.KV  50.00\n"
       "Z.KV     50.00\n",
       {}},
      {"where the locale is not UTF-8",
       {"name"},
       12,
       "",
       "~",
       "Name\n"
       "Acme Widget~\n"
       "Zed\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportTable table = FormatReportTable(companies, c.columns, c.width, c.keep, c.cutMark);
    EXPECT_EQ(table.Text, c.want);
    EXPECT_EQ(table.LeftOut, c.leftOut);
  }
}

// A loss-maker's P/E is no bargain: without meaning, it sorts after every
// meaningful P/E and before those that cannot be computed, either way, by
// file among its kind; the table shows it as n/m.
TEST(ReportTableTest, APriceMultipleWithoutMeaningSortsBetweenTheMeaningfulAndTheUndefined) {
  const auto earning = [](std::string file, double netIncome, double shares = 10) {
    CompanyRecord r = WorkedRecord();
    r.NetIncome = netIncome;
    r.SharesOutstanding = shares;
    return ReportedCompany{std::move(file), r};
  };
  const std::vector<ReportedCompany> given = {
      earning("A", 25),     // P/E 20
      earning("E", -50),    // -10: no meaning
      earning("C", 25, 0),  // no earnings per share: none
      earning("D", 50),     // 10
      earning("B", -25),    // -20: no meaning
  };
  struct Case {
    bool descending;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {false, {"D", "A", "B", "E", "C"}},
      {true, {"A", "D", "B", "E", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descending ? "descending" : "ascending");
    std::vector<ReportedCompany> companies = given;
    SortReported(companies, "price_to_earnings", c.descending);
    EXPECT_EQ(Files(companies), c.want);
  }
  const std::vector<std::string> columns = {"file", "price_to_earnings", "earnings_per_share"};
  EXPECT_EQ(FormatReportTable(given, columns, 0).Text,
            "File    P/E    EPS\n"
            "A     20.00   2.50\n"
            "E       n/m  -5.00\n"
            "C         -      -\n"
            "D     10.00   5.00\n"
            "B       n/m  -2.50\n");
}

// What a column is called: its key, its table title or a short name, letter
// case ignored; and for a name that is none of them, the nearest one.
TEST(ReportTableTest, AColumnGoesByItsKeyItsTitleAndItsShortNames) {
  struct Case {
    const char* name;
    const char* key;  // nullptr: no column
  };
  const Case cases[] = {
      {"price_to_earnings", "price_to_earnings"},
      {"pe", "price_to_earnings"},
      {"P/E", "price_to_earnings"},
      {"p/e", "price_to_earnings"},
      {"PB", "price_to_book_value"},
      {"P/BV", "price_to_book_value"},
      {"yield", "dividend_yield_pct"},
      {"Yield%", "dividend_yield_pct"},
      {"ROE", "return_on_equity_pct"},
      {"current", "current_ratio"},
      {"de", "debt_to_equity_pct"},
      {"D/E%", "debt_to_equity_pct"},
      {"Mkt $M", "market_value_millions"},
      {"Dividend", "current_dividend"},
      {"Name", "name"},
      {"FILE", "file"},
      {"f-score", "f_score_6"},
      {"Rev Gr%", "revenue_growth_pct"},
      {"pee", nullptr},
      {"p e", nullptr},
      {"stock_price", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ReportColumn> column = ReportColumnCalled(c.name);
    ASSERT_EQ(column.has_value(), c.key != nullptr);
    if (column) {
      EXPECT_EQ(column->Key(), c.key);
    }
  }

  // Among the figures of a history a stored number's key comes first.
  const std::pair<const char*, const char*> figures[] = {{"dividend", "dividend"},
                                                         {"Dividend", "dividend"},
                                                         {"pe", "price_to_earnings"},
                                                         {"Total_Assets", "total_assets"}};
  for (const auto& [name, key] : figures) {
    SCOPED_TRACE(name);
    const std::optional<ExportedFigure> figure = ExportedFigureCalled(name);
    ASSERT_TRUE(figure.has_value());
    EXPECT_EQ(figure->Key, key);
  }
  EXPECT_FALSE(ExportedFigureCalled("name").has_value());

  EXPECT_EQ(NearestName("pee"), "pe");
  EXPECT_EQ(NearestName("price_to_earning"), "price_to_earnings");
  EXPECT_EQ(NearestName("yeild"), "yield");
  EXPECT_EQ(NearestName("cur"), "Current");
  EXPECT_EQ(NearestName("totl_assets", /*storedNumbers=*/true), "total_assets");
}

// A name that called two columns would let --sort or --where pick the wrong one.
TEST(ReportTableTest, EachNameCallsOneColumn) {
  std::map<std::string, std::string_view> calls;
  for (const ColumnName& called : ReportColumnNames()) {
    SCOPED_TRACE(std::string(called.Name));
    EXPECT_FALSE(called.Name.empty());
    const auto [it, added] = calls.emplace(LowerCased(called.Name), called.Column->Key());
    if (!added) {
      EXPECT_EQ(it->second, called.Column->Key());
    }
  }
}
