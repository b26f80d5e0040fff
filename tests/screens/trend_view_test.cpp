#include "screens/trend_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/report_screen.h"
#include "support/compare_fixture.h"
#include "support/headless_console.h"
#include "support/worked_example.h"

using namespace CompareFixture;

namespace {

// The report's full-screen window, in which the trend is drawn.
void OpenReportWindow() { OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0); }

// The screen's 25 rows as shown at the last key wait.
std::vector<std::string> Shown(HeadlessConsole& console) {
  std::vector<std::string> rows;
  const Grid& g = console.Device().Presented;
  for (int y = 0; y < 25; ++y) {
    std::string row;
    for (int x = 0; x < 80; ++x) row += char(g.At(x, y).Ch);
    rows.push_back(row);
  }
  return rows;
}

std::string Padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

std::vector<std::string> WorkedYearsTrend(std::size_t firstFigure) {
  std::vector<std::string> rows = {
      Padded(std::string(25, ' ') + " Kestrova Version 2.50A Trend "),
      Padded("  Acme Widgets                Ticker ACME         Periods   2-5 of 5"),
      Padded("           12/31/20  12/31/21  12/31/22  12/31/23    change         CAGR  trend"),
  };
  for (std::size_t r = firstFigure; r < firstFigure + 21; ++r) rows.push_back(Padded(WorkedYearsTrendRows[r]));
  rows.push_back(Padded(std::string(15, ' ') + " PgUp/PgDn: periods   Up/Down: figures   T: report "));
  return rows;
}

}  // namespace

TEST(TrendTest, FiveWorkedYearsEveryCell) {
  HeadlessConsole console;
  OpenReportWindow();
  const std::vector<CompanyRecord> years = WorkedYears();
  EXPECT_THROW(ShowTrend(years, 4), OutOfScriptedKeys);
  EXPECT_EQ(Shown(console), WorkedYearsTrend(0));
  const Grid& g = console.Device().Presented;
  EXPECT_EQ(g.At(40, 0).A, 0x0E);  // the title, yellow
  EXPECT_EQ(g.At(2, 1).A, 0x0F);   // the name, white
  EXPECT_EQ(g.At(30, 1).A, 0x0E);  // "Ticker "
  EXPECT_EQ(g.At(12, 2).A, 0x0E);  // a date
  EXPECT_EQ(g.At(70, 2).A, 0x0E);  // "trend"
  EXPECT_EQ(g.At(1, 3).A, 0x0E);   // a label
  EXPECT_EQ(g.At(15, 3).A, 0x0F);  // a value
  EXPECT_EQ(g.At(55, 3).A, 0x0F);  // a change
  EXPECT_EQ(g.At(74, 3).A, 0x0F);  // the sparkline
  EXPECT_FALSE(CursorVisible());
}

// Up and Down show the figures below the screen's 21 rows; PgUp and PgDn
// shift the periods one at a time, neither past an end; T and F7 return.
TEST(TrendTest, KeysShiftThePeriodsAndTheFigures) {
  struct Case {
    const char* name;
    std::size_t from;  // the report's period
    std::vector<KeyPress> keys;
    const char* periods;  // "Periods" on the screen at the next wait
    const char* firstDate;
    const char* firstLabel;
  };
  const Case cases[] = {
      {"from the latest: the last four", 4, {}, "2-5 of 5", "12/31/20", "Price"},
      {"from the second: the same four", 1, {}, "2-5 of 5", "12/31/20", "Price"},
      {"from the first: from it on", 0, {}, "1-4 of 5", "12/31/19", "Price"},
      {"PgUp: one older", 4, {Key::PgUp}, "1-4 of 5", "12/31/19", "Price"},
      {"PgUp at the oldest: stays", 4, {Key::PgUp, Key::PgUp}, "1-4 of 5", "12/31/19", "Price"},
      {"PgDn at the latest: stays", 4, {Key::PgDn}, "2-5 of 5", "12/31/20", "Price"},
      {"PgDn: one newer", 0, {Key::PgDn}, "2-5 of 5", "12/31/20", "Price"},
      {"Down: one figure on", 4, {Key::Down}, "2-5 of 5", "12/31/20", "P/E"},
      {"Down to the last figure", 4, std::vector<KeyPress>(5, Key::Down), "2-5 of 5", "12/31/20", "P/D"},
      {"Down past it: stays", 4, std::vector<KeyPress>(9, Key::Down), "2-5 of 5", "12/31/20", "P/D"},
      {"Up at the first: stays", 4, {Key::Up, Key::Down, Key::Up, Key::Up}, "2-5 of 5", "12/31/20", "Price"},
      {"other keys do nothing",
       4,
       {Key::Home, Key::End, Key::Left, Key::Enter, Key::Esc, 'x'},
       "2-5 of 5",
       "12/31/20",
       "Price"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    OpenReportWindow();
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    EXPECT_THROW(ShowTrend(WorkedYears(), c.from), OutOfScriptedKeys);
    const std::vector<std::string> rows = Shown(console);
    EXPECT_EQ(rows[1].substr(60, 8), c.periods);
    EXPECT_EQ(rows[2].substr(11, 8), c.firstDate);
    EXPECT_EQ(rows[3].substr(1, 8), Padded(c.firstLabel, 8));
  }
  const std::vector<std::string> below = [] {
    HeadlessConsole console;
    OpenReportWindow();
    console.ScriptKeys({Key::Down, Key::Down, Key::Down, Key::Down, Key::Down});
    EXPECT_THROW(ShowTrend(WorkedYears(), 4), OutOfScriptedKeys);
    return Shown(console);
  }();
  EXPECT_EQ(below, WorkedYearsTrend(5));

  for (KeyPress back : {KeyPress('T'), KeyPress('t'), Key::F7}) {
    SCOPED_TRACE(back.Code);
    HeadlessConsole console;
    OpenReportWindow();
    console.ScriptKeys({Key::PgUp, back});
    ShowTrend(WorkedYears(), 4);
    EXPECT_TRUE(console.KeysLeft().empty());
    EXPECT_EQ(console.TextAt(1, 1, 80), std::string(80, ' '));  // the title gone for the report
  }
}

// The periods take one width, as wide as their dates and values need: short
// dates and small numbers make room for more of them, never fewer than four,
// and a value too wide for its column gives up decimals.
TEST(TrendTest, AsManyPeriodsAsFitAndAtLeastFour) {
  struct Case {
    const char* name;
    int count;
    const char* dateFormat;
    double price;
    const char* periods;
    std::size_t firstDateColumn;  // 0-based screen column where the first date ends
  };
  const Case cases[] = {
      {"eight-character dates: four", 12, "12/31/%02d", 50, "9-12 of 12", 18},
      {"short dates and values: more", 12, "1/1/%d", 5, "6-12 of 12", 15},
      {"two periods: both", 2, "12/31/%02d", 50, "1-2 of 2", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CompanyRecord> periods;
    for (int i = 0; i < c.count; ++i) {
      CompanyRecord r;
      r.CompanyName = "Small";
      char date[16];
      std::snprintf(date, sizeof date, c.dateFormat, i % 10);
      r.DataDate = date;
      r.StockPrice = c.price + i;
      periods.push_back(r);
    }
    HeadlessConsole console;
    OpenReportWindow();
    EXPECT_THROW(ShowTrend(periods, periods.size() - 1), OutOfScriptedKeys);
    const std::vector<std::string> rows = Shown(console);
    EXPECT_EQ(rows[1].substr(60, std::string(c.periods).size()), c.periods);
    EXPECT_NE(rows[2][c.firstDateColumn], ' ');
    EXPECT_EQ(rows[2][c.firstDateColumn + 1], ' ');
    for (const std::string& row : rows) EXPECT_EQ(row[79], ' ') << row;  // nothing reaches the frame column
  }

  CompanyRecord wide = WorkedRecord();
  wide.StockPrice = 1234567.25;  // ten characters with two decimals, seven without
  std::vector<CompanyRecord> periods(6, wide);
  HeadlessConsole console;
  OpenReportWindow();
  EXPECT_THROW(ShowTrend(periods, 5), OutOfScriptedKeys);
  const std::vector<std::string> rows = Shown(console);
  EXPECT_EQ(rows[1].substr(60, 8), "3-6 of 6");
  EXPECT_EQ(rows[3].substr(1, 18), "Price      1234567");
}

// The sparkline pictures the latest periods it has room for, its levels
// taken among those alone, as the history draws them when they do not fit.
TEST(TrendTest, TheSparklinePicturesTheLatestPeriodsThatFit) {
  std::vector<CompanyRecord> periods;
  for (int i = 1; i <= 12; ++i) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = "12/31/" + std::to_string(10 + i);
    r.StockPrice = i;
    periods.push_back(r);
  }
  HeadlessConsole console;
  OpenReportWindow();
  EXPECT_THROW(ShowTrend(periods, periods.size() - 1), OutOfScriptedKeys);
  const std::vector<std::string> rows = Shown(console);
  EXPECT_EQ(rows[1].substr(60, 10), "9-12 of 12");
  // 1 to 12 dollars: +9.09% on the year before, 12 times in eleven years is
  // 25.34% a year; room for eleven levels, 2 to 12 from the lowest up.
  EXPECT_EQ(rows[3], Padded(" Price         9.00     10.00     11.00     12.00  +9.09%  +25.34%   ..:-==+**#"));
}
