#include "imports/price_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "facts_file.h"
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
