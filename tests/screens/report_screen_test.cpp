#include "screens/report_screen.h"

#include <gtest/gtest.h>

#include "analysis/format_real.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"
#include "support/worked_example.h"

namespace {

// Draws the report of record in the full-screen window and leaves it with F7.
void Report(HeadlessConsole& console, const CompanyRecord& record) {
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
  console.ScriptKeys({Key::F7});
  ShowReport(record);
}

// The console window's 23 rows of 78 cells as they must read.
struct Picture {
  std::vector<std::string> Rows = std::vector<std::string>(23, std::string(78, ' '));
  void Put(int x, int y, const std::string& text) { Rows[y - 1].replace(x - 1, text.size(), text); }
};

std::vector<std::string> Interior(const HeadlessConsole& console) { return RowsAt(console, 2, 2, 78, 23); }

// Figures that show one number of the record as it is: the share price on
// the left, the market value (price x shares / 1000000, with a million shares)
// after its label, and times interest earned (with an interest expense of 1)
// on the right.
enum class Shown { Price, MarketValue, TimesInterest };

CompanyRecord Showing(Shown where, double value) {
  CompanyRecord r = WorkedRecord();
  switch (where) {
    case Shown::Price:
      r.StockPrice = value;
      break;
    case Shown::MarketValue:
      r.StockPrice = value;
      r.SharesOutstanding = 1e6;
      break;
    case Shown::TimesInterest:
      r.IncomeBeforeInterestAndTaxes = value;
      r.InterestExpense = 1;
      break;
  }
  return r;
}

}  // namespace

TEST(ReportTest, WorkedExampleEveryCell) {
  HeadlessConsole console;
  Report(console, WorkedRecord());
  Picture want;
  want.Put(18, 1, "   Kestrova Version 2.50A Report ");
  want.Put(2, 3, "Acme Widgets");
  want.Put(30, 3, "Ticker ACME");
  want.Put(50, 3, "Data Date");
  want.Put(60, 3, "12/31/89");
  const struct {
    int row;
    const char* left;
    const char* leftValue;
    const char* right;
    const char* rightValue;
  } rows[] = {
      {7, "Current Price", "50.00", "Price to Earnings", "20.00"},
      {8, "Current Dividend", "2.00", "Price to Sales", "2.50"},
      {9, "Dividend Yield", "4.00", "Price to Dividend", "25.00"},
      {10, "Earnings Yield", "5.00", "Price to Book Value", "5.00"},
      {11, "Earnings per Share", "2.50", "Dividend Payout Ratio", "80.00"},
      {12, "Book Value Per Share", "10.00", "Sales Per Share", "20.00"},
      {15, "Profit Margin", "12.50", "Return On Investments", "6.25"},
      {16, "Current Ratio", "2.00", "Return On Equity", "25.00"},
      {17, "Quick Ratio", "1.33", "Avg Collection Period", "54.00"},
      {18, "Fixed Asset Turnover", "1.25", "Total Asset Turnover", "0.50"},
      {19, "Market Value $mill", nullptr, "Reinvestment Rate", "5.00"},
      {20, "Inventory Turnover", "5.00", "Times Interest Earned", "5.00"},
      {21, "Debt To Total Assets", "37.50", "Debt To Equity", "150.00"},
  };
  for (const auto& r : rows) {
    want.Put(1, r.row, r.left);
    if (r.leftValue != nullptr) want.Put(30, r.row, r.leftValue);
    want.Put(40, r.row, r.right);
    want.Put(70, r.row, r.rightValue);
  }
  want.Put(22, 19, "        0.00");  // the market value follows its label
  want.Put(24, 23, "F7 To Return To Main Menu");
  EXPECT_EQ(Interior(console), want.Rows);

  EXPECT_EQ(console.AttrAt(19, 2), 0x0E);  // title in yellow
  EXPECT_EQ(console.AttrAt(3, 4), 0x0F);   // name in white
  EXPECT_EQ(console.AttrAt(31, 4), 0x0E);  // "Ticker "
  EXPECT_EQ(console.AttrAt(38, 4), 0x0F);  // the symbol
  EXPECT_EQ(console.AttrAt(2, 8), 0x0E);   // a left label
  EXPECT_EQ(console.AttrAt(22, 8), 0x0E);  // its trailing blanks too
  EXPECT_EQ(console.AttrAt(31, 8), 0x0F);  // its value
  EXPECT_EQ(console.AttrAt(41, 8), 0x0E);  // a right label
  EXPECT_EQ(console.AttrAt(71, 8), 0x0F);  // its value
  EXPECT_EQ(console.AttrAt(2, 24), 0x0F);  // the bottom line
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(OpenWindowCount(), 1);  // the caller closes the window
}

TEST(ReportTest, AllZeroRecordShowsZeroEverywhere) {
  HeadlessConsole console;
  Report(console, CompanyRecord{});
  const auto rows = Interior(console);
  for (int row : {7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 20, 21}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows[row - 1].substr(29, 5), "0.00 ");
    EXPECT_EQ(rows[row - 1].substr(69, 5), "0.00 ");
  }
  EXPECT_EQ(rows[18].substr(0, 34), "Market Value $mill           0.00 ");  // digits in columns 29-33
  EXPECT_EQ(rows[2].substr(0, 40), std::string(29, ' ') + "Ticker     ");
}

TEST(ReportTest, NegativeFiguresKeepTheirSign) {
  HeadlessConsole console;
  CompanyRecord r = WorkedRecord();
  r.StockPrice = -5.25;
  r.Dividend = -0.001;
  Report(console, r);
  EXPECT_EQ(console.TextAt(31, 8, 6), "-5.25 ");
  EXPECT_EQ(console.TextAt(31, 9, 6), "-0.00 ");
}

TEST(ReportTest, EachValueKeepsToItsSpaceAndStaysItsOwnNumber) {
  struct Space {
    int firstColumn, lastColumn, row;  // console columns and row
  };
  const Space spaces[] = {{30, 39, 7}, {22, 39, 19}, {70, 78, 20}};
  struct Case {
    const char* name;
    Shown where;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"fits as it is", Shown::Price, 1234567.89, "1234567.89"},
      {"one decimal", Shown::Price, 12345678.9, "12345678.9"},
      {"no decimals", Shown::Price, 123456789.4, "123456789"},
      {"negative, no decimals", Shown::Price, -123456789.4, "-123456789"},
      {"exponent on the left, rounded", Shown::Price, 12345678901, "1.2346E+10"},
      {"market value as it is", Shown::MarketValue, 1000000, "  1000000.00"},
      {"market value with one decimal", Shown::MarketValue, 1e15, "1000000000000000.0"},
      {"market value as an exponent", Shown::MarketValue, 1e20, "1.000000000000E+20"},
      {"fits on the right", Shown::TimesInterest, 123456.78, "123456.78"},
      {"one decimal on the right", Shown::TimesInterest, 1234567.5, "1234567.5"},
      {"exponent on the right", Shown::TimesInterest, 120000000000, "1.200E+11"},
      {"negative exponent, rounded", Shown::TimesInterest, -1234567890, "-1.23E+09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    Report(console, Showing(c.where, c.value));
    const Space& space = spaces[static_cast<int>(c.where)];
    const int row = space.row + 1, length = space.lastColumn - space.firstColumn + 1;  // screen rows and columns
    std::string want = c.shown;
    want.resize(static_cast<std::size_t>(length), ' ');
    EXPECT_EQ(console.TextAt(space.firstColumn + 1, row, length), want);  // every cell of the space
    for (int x = space.firstColumn + 1; x <= space.lastColumn + 1; ++x) EXPECT_EQ(console.AttrAt(x, row), 0x0F) << x;
    if (c.where == Shown::TimesInterest)
      EXPECT_EQ(console.TextAt(2, row + 1, 6), "Debt T");  // nothing wrapped onto the next row
    else
      EXPECT_EQ(console.CharAt(41, row), c.where == Shown::Price ? 'P' : 'R');  // the right label is in its place
  }
}

TEST(ReportTest, LongTextsStayClearOfTheNextItem) {
  HeadlessConsole console;
  CompanyRecord r;
  r.CompanyName = std::string(25, 'N');
  r.TickerSymbol = "TICKR";
  r.DataDate = "DDDDDDDD";
  Report(console, r);
  EXPECT_EQ(console.TextAt(2, 4, 78),
            " " + std::string(25, 'N') + "   Ticker TICKR        Data Date DDDDDDDD" + std::string(11, ' '));
}

TEST(ReportTest, OnlyF7EndsTheReport) {
  HeadlessConsole console;
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
  console.ScriptKeys({'A', Key::Esc, Key::Enter, Ext(Scan::F1), Ext(Scan::F10), Key::Up, Key::Del, ' ', Key::F7});
  ShowReport(WorkedRecord());
  EXPECT_TRUE(console.KeysLeft().empty());
  console.ScriptKeys({'A'});  // the letter A is code 65 without the 0 prefix
  EXPECT_EQ(ReadScanCode(), 0);
  console.ScriptKeys({Key::F7});
  EXPECT_EQ(ReadScanCode(), Scan::F7);
  EXPECT_FALSE(console.State().PendingScan.has_value());
}

namespace {

// Periods told apart by their date and their debt, which changes only the
// two debt ratios: 50, 100, ... as a percentage of the assets of 400.
std::vector<CompanyRecord> Periods(int count) {
  std::vector<CompanyRecord> periods;
  for (int i = 0; i < count; ++i) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = "12/31/" + std::to_string(10 + i);
    r.TotalDebt = 200.0 * (i + 1);
    periods.push_back(r);
  }
  return periods;
}

// The bottom frame row of the full-screen window: blank, or the text centred.
std::string FrameRow(std::string_view text) {
  std::string row(80, ' ');
  if (!text.empty()) row.replace(40 - text.size() / 2, text.size(), text);
  return row;
}

}  // namespace

// PgUp and PgDn step through the periods, nothing at either end, F7 leaves;
// the frame says which period is shown, its old digits blanked.
TEST(ReportTest, PgUpAndPgDnStepThroughThePeriods) {
  struct Case {
    const char* name;
    int periods;
    std::vector<KeyPress> keys;
    int shown;  // index of the period on screen at the next wait
  };
  const Case cases[] = {
      {"the current one first", 3, {}, 2},
      {"PgUp: the one before", 3, {Key::PgUp}, 1},
      {"PgUp twice: the first", 3, {Key::PgUp, Key::PgUp}, 0},
      {"PgUp at the first: stays", 3, {Key::PgUp, Key::PgUp, Key::PgUp}, 0},
      {"PgDn: the one after", 3, {Key::PgUp, Key::PgUp, Key::PgUp, Key::PgDn}, 1},
      {"PgDn at the last: stays", 3, {Key::PgDn}, 2},
      {"other keys step nowhere", 3, {Key::Up, Key::Home, 'U', Key::Enter}, 2},
      {"ten to nine of twelve: the wider text is gone", 12, {Key::PgUp, Key::PgUp, Key::PgUp}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    const std::vector<CompanyRecord> periods = Periods(c.periods);
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    EXPECT_THROW(ShowReport(periods, periods.size() - 1), OutOfScriptedKeys);
    const CompanyRecord& want = periods[std::size_t(c.shown)];
    const Grid& g = console.Device().Presented;
    std::string date, debtToEquity, frame;
    for (int x = 0; x < 8; ++x) date += char(g.At(60 + x, 3).Ch);
    for (int x = 0; x < 9; ++x) debtToEquity += char(g.At(70 + x, 21).Ch);
    for (int x = 0; x < 80; ++x) frame += char(g.At(x, 24).Ch);
    EXPECT_EQ(date, want.DataDate.View());
    EXPECT_EQ(debtToEquity,
              FormatReal(want.TotalDebt, 0, 2) + std::string(9 - FormatReal(want.TotalDebt, 0, 2).size(), ' '));
    EXPECT_EQ(frame, FrameRow(" PgUp/PgDn: period " + std::to_string(c.shown + 1) + " of " + std::to_string(c.periods) +
                              "   T: trend "));
    EXPECT_EQ(g.At(39, 24).A, 0x0F);  // the frame's colours
  }
}

// One period: no word in the frame, and PgUp, PgDn and T change no cell.
TEST(ReportTest, OnePeriodShowsNoPeriodsAndDoesNotStep) {
  const std::vector<CompanyRecord> one = {WorkedRecord()};
  Grid shown[2];
  for (int pressed = 0; pressed < 2; ++pressed) {
    HeadlessConsole console;
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    if (pressed == 1) console.ScriptKeys({Key::PgUp, Key::PgDn, 'T', 't'});
    EXPECT_THROW(ShowReport(one, 0), OutOfScriptedKeys);
    shown[pressed] = console.Device().Presented;
    EXPECT_EQ(RowsAt(console, 1, 25, 80, 1).front(), FrameRow(""));
  }
  EXPECT_EQ(shown[0], shown[1]);
}

// T shows the trend in the report's window; T or F7 there brings the report
// back on the period it was on, whole, frame rows and all.
TEST(ReportTest, TShowsTheTrendAndItsKeysComeBackToThePeriod) {
  const std::vector<CompanyRecord> years = WorkedYears();
  const auto shownAfter = [&](std::vector<KeyPress> keys) {
    HeadlessConsole console;
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    for (KeyPress k : keys) console.Device().Keys.push_back(k);
    EXPECT_THROW(ShowReport(years, years.size() - 1), OutOfScriptedKeys);
    return console.Device().Presented;
  };
  const Grid report = shownAfter({Key::PgUp});  // period 4 of 5
  const Grid trend = shownAfter({Key::PgUp, 't'});
  std::string title, periods;
  for (int x = 26; x < 54; ++x) title += char(trend.At(x, 0).Ch);
  for (int x = 50; x < 57; ++x) periods += char(trend.At(x, 1).Ch);
  EXPECT_EQ(title, "Kestrova Version 2.50A Trend");
  EXPECT_EQ(periods, "Periods");
  EXPECT_EQ(shownAfter({Key::PgUp, 'T', 'T'}), report);
  EXPECT_EQ(shownAfter({Key::PgUp, 't', Key::F7}), report);
  // PgUp in the trend shifts its own periods, not the report's.
  EXPECT_EQ(shownAfter({Key::PgUp, 'T', Key::PgUp, Key::PgUp, 'T'}), report);
}
