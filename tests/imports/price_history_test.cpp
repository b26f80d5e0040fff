#include "imports/price_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "facts_file.h"
#include "platform/text.h"
#include "problem_lines.h"

// Each year's price is the close of its last day, or of the last trading
// day before it within ten days.
TEST(PriceHistoryTest, PricesEachYearByTheCloseOnOrJustBeforeItsEnd) {
  const std::string csv =
      "\xEF\xBB\xBF"
      "date,Open,High,Low,CLOSE,Adj Close,Volume\r\n"
      "2024-01-03,1,1,1,30.5,30,100\r\n"  // newest first, as some downloads give it
      "2023-12-29,1,1,1,29.25,29,100\r\n"
      "2022-12-30,1,1,1,20,20,100\r\n"
      "2021-12-20,1,1,1,11,11,100\r\n"
      "2020-12-21,1,1,1,10,10,100\r\n"
      "\r\n";
  const PriceHistory prices = ReadPrices("p.csv", ContentSource(csv));
  ASSERT_TRUE(prices.Ok()) << Line(prices.Error);
  struct Case {
    const char* name;
    std::string_view end;
    double price;
    const char* origin;
  };
  const Case cases[] = {
      {"its own day", "2022-12-30", 20, "Close of 2022-12-30 in p.csv:4"},
      {"a weekend: the Friday before", "2023-12-31", 29.25, "Close of 2023-12-29 in p.csv:3"},
      {"ten days before", "2021-12-30", 11, "Close of 2021-12-20 in p.csv:5"},
      {"eleven days before: none", "2021-01-01", 0, ""},
      {"before the first close", "2019-12-31", 0, ""},
  };
  std::vector<FiscalYear> years;
  for (const Case& c : cases) {
    FiscalYear& year = years.emplace_back();
    year.End = c.end;
    year.Missing = {0, 1};
  }
  SetPrices(years, prices, "p.csv");
  for (std::size_t i = 0; i < years.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(years[i].Record.StockPrice, c.price);
    const FigureOrigin* origin = OriginOf(years[i], &CompanyRecord::StockPrice);
    EXPECT_EQ(origin == nullptr ? "" : origin->Facts[0].Tag, c.origin);
    EXPECT_EQ(MissingOf(years[i]), c.price == 0 ? "stock_price dividend" : "dividend");
  }
}

TEST(PriceHistoryTest, RefusesAPriceHistoryWithoutItsColumnsOrWithABadRow) {
  struct Case {
    const char* name;
    std::string input;
    const char* problem;
  };
  const Case cases[] = {
      {"empty", "", "p.csv: is empty"},
      {"no Date", "Day,Close\n2024-01-02,5\n",
       "p.csv:1: no column named Date in the header: a price history needs Date and Close"},
      {"no Close", "Date,Open,Adj Close\n2024-01-02,5,5\n",
       "p.csv:1: no column named Close in the header: a price history needs Date and Close"},
      {"a date of another form", "Date,Close\n2024-01-02,5\n2024/01/03,6\n",
       "p.csv:3: Date: \"2024/01/03\" is not a date (YYYY-MM-DD or M/D/YYYY)"},
      {"a day first", "Date,Close\n31/01/2024,6\n",
       "p.csv:2: Date: \"31/01/2024\" is not a date (YYYY-MM-DD or M/D/YYYY)"},
      {"a day no calendar has", "Date,Close\n2023-02-29,5\n",
       "p.csv:2: Date: \"2023-02-29\" is not a date (YYYY-MM-DD or M/D/YYYY)"},
      {"a close of no number", "Date,Close\n2024-01-02,n/a\n", "p.csv:2: Close: \"n/a\" is not a number"},
      {"a currency sign", "Date,Close\n2024-01-02,$5\n", "p.csv:2: Close: \"$5\" is not a number"},
      {"a close of 0", "Date,Close\n2024-01-02,0\n", "p.csv:2: Close: \"0\" is not a price above 0"},
      {"a negative close", "Date,Close\n2024-01-02,-5\n", "p.csv:2: Close: \"-5\" is not a price above 0"},
      {"a short row", "Date,Open,Close\n2024-01-02,5\n", "p.csv:2: 2 cells where the header has 3"},
      {"one day, two closes", "Date,Close\n2024-01-02,5\n2024-01-03,6\n2024-01-02,7\n",
       "p.csv:4: Date: 2024-01-02 is also on line 2 with another close"},
      {"a broken quote", "Date,Close\n\"2024-01-02,5\n",
       "p.csv:2: a quote out of place, or a quoted cell that does not end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PriceHistory read = ReadPrices("p.csv", ContentSource(c.input));
    EXPECT_EQ(Line(read.Error), c.problem);
    EXPECT_TRUE(read.Closes.empty());
  }
  // The same close twice is no contradiction.
  EXPECT_TRUE(ReadPrices("p.csv", ContentSource("Date,Close\n2024-01-02,5\n2024-01-02,5.0\n")).Ok());
}

// A long price file gives one company the rows of its own ticker, by the
// Ticker or the Symbol column, its cells in any letter case.
TEST(PriceHistoryTest, ReadsTheRowsOfOneTickerFromALongPriceFile) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<double> closes;  // oldest first
    std::size_t skipped = 0;
  };
  const Case cases[] = {
      {"Ticker", "Date,Ticker,Close\n2024-01-02,SNOW,5\n2024-01-02,GOOG,7\n2024-01-01,snow ,4\n", {4, 5}},
      {"Symbol", "symbol,date,close\nSNOW,2024-01-02,5\nSNOWX,2024-01-03,9\n", {5}},
      {"both: Ticker", "Symbol,Ticker,Date,Close\nSNOW,X,2024-01-02,5\nX,SNOW,2024-01-03,6\n", {6}},
      {"a file of one company", "Date,Close\n2024-01-02,5\n", {5}},
      {"none of its rows", "Date,Ticker,Close\n2024-01-02,GOOG,7\n", {}},
      // Another company's contradiction is not this one's.
      {"another's day twice", "Date,Ticker,Close\n2024-01-02,GOOG,7\n2024-01-02,GOOG,8\n2024-01-02,SNOW,5\n", {5}},
      {"M/D/YYYY dates", "Date,Ticker,Close\n1/2/2024,SNOW,5\n1/3/2024,GOOG,7\n", {5}},
      // The rows without a close counted are its own.
      {"its days without a close",
       "Date,Ticker,Close\n2024-01-02,SNOW,null\n2024-01-02,GOOG,\n2024-01-03,snow,\n2024-01-04,SNOW,6\n",
       {6},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PriceHistory read = ReadPrices("p.csv", ContentSource(c.csv), "snow");
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    std::vector<double> closes;
    for (const DailyClose& close : read.Closes) closes.push_back(close.Close);
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(read.Skipped, c.skipped);
  }
  // Each row is checked, whoever's it is.
  EXPECT_EQ(Line(ReadPrices("p.csv", ContentSource("Date,Ticker,Close\n2024-13-02,GOOG,7\n"), "SNOW").Error),
            "p.csv:2: Date: \"2024-13-02\" is not a date (YYYY-MM-DD or M/D/YYYY)");
}

// Of a long file read for many companies one close is kept for each year,
// and it prices each year as every close of the file would.
TEST(PriceHistoryTest, KeepsForEachYearTheCloseThatPricesItAsAllWould) {
  std::vector<FiscalYear> years;
  // 2022-06-30 and 2022-07-05: a fiscal year moved, so that two ends share days.
  for (const char* end : {"2021-12-31", "2022-06-30", "2022-07-05", "2023-12-31", "2024-12-31"})
    years.emplace_back().End = end;
  // Every third day, newest first, but none in the last half of December
  // 2021 (where a download gives a day without a close); another ticker's
  // rows between; and one day's close given twice.
  std::string csv = "Date,Ticker,Close\n12/20/2021,ACME,null\n2021-12-20,OTHER,\n";
  const std::int32_t gapFrom = *DayOf("2021-12-15"), gapTo = *DayOf("2021-12-31");
  for (std::int32_t day = *DayOf("2024-12-31"); day >= *DayOf("2021-11-01"); day -= 3) {
    if (day >= gapFrom && day <= gapTo) continue;
    const std::string close = std::to_string(day % 1000 + 1);
    csv += IsoDate(day) + ",ACME," + close + "\n" + IsoDate(day) + ",OTHER,1\n";
    if (day == *DayOf("2023-12-31")) csv += IsoDate(day) + ",acme," + close + "\n";
  }
  PriceWindows windows;
  windows.Want("ACME", years);
  ASSERT_EQ(Line(ReadTickerPrices("p.csv", ContentSource(csv), windows)), "");
  const PriceHistory kept = windows.HistoryOf("ACME");
  EXPECT_LE(kept.Closes.size(), years.size());
  EXPECT_TRUE(windows.HistoryOf("OTHER").Closes.empty());
  EXPECT_EQ(windows.Skipped(), 1u);  // of the tickers wanted alone

  const PriceHistory all = ReadPrices("p.csv", ContentSource(csv), "ACME");
  ASSERT_TRUE(all.Ok()) << Line(all.Error);
  EXPECT_EQ(all.Skipped, 1u);
  std::vector<FiscalYear> byKept = years, byAll = years;
  SetPrices(byKept, kept, "p.csv");
  SetPrices(byAll, all, "p.csv");
  for (std::size_t i = 0; i < years.size(); ++i) {
    SCOPED_TRACE(years[i].End);
    EXPECT_EQ(byKept[i].Record.StockPrice, byAll[i].Record.StockPrice);
    EXPECT_EQ(TagsOf(byKept[i], &CompanyRecord::StockPrice), TagsOf(byAll[i], &CompanyRecord::StockPrice));
    EXPECT_EQ(byKept[i].Record.StockPrice == 0, i == 0);  // nothing within ten days of 2021-12-31
  }
}

// Dates as a spreadsheet saves them, M/D/YYYY, read as --import reads a Data
// Date; a day whose close a download gives as empty or null is skipped and
// counted, not refused.
TEST(PriceHistoryTest, ReadsDatesAsSpreadsheetsWriteThemAndSkipsDaysWithoutAClose) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::int32_t> days;  // of the closes read, oldest first
    std::size_t skipped;
  };
  const std::int32_t jan2 = *DayOf("2024-01-02"), jan3 = *DayOf("2024-01-03");
  const Case cases[] = {
      {"M/D/YYYY", "Date,Close\n1/2/2024,5\n01/03/2024,6\n", {jan2, jan3}, 0},
      {"M/D/YY and blanks around", "Date,Close\n 1/2/24 ,5\n2024-01-03,6\n", {jan2, jan3}, 0},
      {"a null close", "Date,Open,Close\n2024-01-02,null,null\n2024-01-03,6,6\n", {jan3}, 1},
      {"NULL and empty closes", "Date,Close\n2024-01-02,NULL\n2024-01-03, \n2024-01-04,\n", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PriceHistory read = ReadPrices("p.csv", ContentSource(c.csv));
    ASSERT_TRUE(read.Ok()) << Line(read.Error);
    std::vector<std::int32_t> days;
    for (const DailyClose& close : read.Closes) days.push_back(close.Day);
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(read.Skipped, c.skipped);
  }
}
