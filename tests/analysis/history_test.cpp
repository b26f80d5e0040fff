#include "analysis/history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/report_export.h"
#include "platform/cp437.h"
#include "support/report_readers.h"
#include "support/worked_example.h"

namespace {

std::vector<ExportedFigure> FiguresNamed(const std::vector<std::string>& keys) {
  std::vector<ExportedFigure> figures;
  for (const std::string& key : keys) figures.push_back(*ExportedFigureNamed(key));
  return figures;
}

const std::vector<ExportedFigure> FourFigures =
    FiguresNamed({"current_price", "price_to_earnings", "current_dividend", "net_income"});

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells of a table line: what runs of two or more blanks separate.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
    std::size_t end = line.find("  ", at);
    cells.push_back(line.substr(at, end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
  }
  return cells;
}

}  // namespace

TEST(HistoryTest, ShowsEveryPeriodChangeGrowthAndTrendOfEachFigure) {
  const std::vector<CompanyRecord> periods = WorkedYears();
  const HistoryTable table = FormatHistory(periods, FourFigures, 0, Glyphs::Unicode);
  // Price: +25% on the year before, five times in four years (1461 days) is
  // 49.53% a year, rising. P/E: none where the earnings are 0, so no change,
  // and a growth from its first positive value, two years before the last.
  // Dividend: flat. Net income: a change from 0 is none; flat from 12/31/21.
  EXPECT_EQ(table.Text,
            "                   12/31/19  12/31/20  12/31/21  12/31/22  12/31/23   change          CAGR  trend\n"
            "Current Price         10.00     20.00     30.00     40.00     50.00  +25.00%       +49.53%  ▁▃▅▆█\n"
            "Price to Earnings    -10.00         -     12.00         -     20.00        -  +29.12% (2y)  ▁-▆-█\n"
            "Current Dividend       2.00      2.00      2.00      2.00      2.00    0.00%         0.00%  ▄▄▄▄▄\n"
            "Net Income           -10.00      0.00     25.00      0.00     25.00        -    0.00% (2y)  ▁▃█▃█\n");
  EXPECT_EQ(table.LeftOut, 0u);
  EXPECT_EQ(table.Pictured, 5u);

  // The same levels where the locale has no block characters; '-' is one of
  // them, so a period without a value is '?' there.
  const HistoryTable ascii = FormatHistory(periods, FourFigures, 0, Glyphs::Ascii);
  std::vector<std::string> trends;
  for (const std::string& line : Lines(ascii.Text)) trends.push_back(line.substr(line.size() - 5));
  EXPECT_EQ(trends, (std::vector<std::string>{"trend", " :=+#", " ?+?#", "-----", " :#:#"}));
  EXPECT_EQ(Utf8Length(ascii.Text), ascii.Text.size());
}

TEST(HistoryTest, ChangeAndGrowthOnlyWhereTheyMeanSomething) {
  struct Case {
    const char* name;
    const char *firstDate, *lastDate;
    double first, last;
    const char *change, *growth;
  };
  const Case cases[] = {
      {"a year, doubled", "1/1/23", "1/1/24", 100, 200, "+100.00%", "+100.09%"},
      {"a year, halved", "1/1/23", "1/1/24", 200, 100, "-50.00%", "-50.02%"},
      {"300 days is enough", "1/1/23", "10/28/23", 100, 200, "+100.00%", "+132.54%"},
      {"299 days is not", "1/1/23", "10/27/23", 100, 200, "+100.00%", "-"},
      {"two forms of the year", "1/1/1999", "1/1/00", 100, 150, "+50.00%", "+50.04%"},
      {"the last date before the first", "1/1/24", "1/1/23", 100, 200, "+100.00%", "-"},
      {"a date that is no date", "FY 2022", "FY 2023", 100, 200, "+100.00%", "-"},
      {"from nothing", "1/1/23", "1/1/24", 0, 200, "-", "-"},
      {"to nothing", "1/1/23", "1/1/24", 200, 0, "-100.00%", "-"},
      {"a loss that shrinks is a rise", "1/1/23", "1/1/24", -50, -25, "+50.00%", "-"},
      {"a loss that grows is a fall", "1/1/23", "1/1/24", -25, -50, "-100.00%", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CompanyRecord> periods(2, WorkedRecord());
    periods[0].DataDate = c.firstDate;
    periods[1].DataDate = c.lastDate;
    periods[0].StockPrice = c.first;
    periods[1].StockPrice = c.last;
    const std::vector<std::string> lines =
        Lines(FormatHistory(periods, FiguresNamed({"stock_price"}), 0, Glyphs::Unicode).Text);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> cells = Cells(lines[1]);
    ASSERT_EQ(cells.size(), 6u) << lines[1];
    EXPECT_EQ(cells[3], c.change);
    EXPECT_EQ(cells[4], c.growth);
  }

  // One period: nothing to compare with, and a flat trend.
  const std::vector<CompanyRecord> one(1, WorkedRecord());
  EXPECT_EQ(Cells(Lines(FormatHistory(one, FiguresNamed({"stock_price"}), 0, Glyphs::Unicode).Text)[1]),
            (std::vector<std::string>{"Stock Price", "50.00", "-", "-", "▄"}));
}

// On a narrow terminal the oldest periods go first; the label, the latest
// period, change, CAGR and the trend of every period stay.
TEST(HistoryTest, ANarrowTerminalLeavesOutTheOldestPeriods) {
  const std::vector<CompanyRecord> periods = WorkedYears();
  struct Case {
    std::size_t width;
    std::size_t leftOut;
  };
  // The whole table is 97 columns; what every line keeps, 57; each period 10 more.
  const Case cases[] = {{0, 0}, {97, 0}, {96, 1}, {67, 3}, {66, 4}, {10, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const HistoryTable table = FormatHistory(periods, FourFigures, c.width, Glyphs::Unicode);
    EXPECT_EQ(table.LeftOut, c.leftOut);
    EXPECT_EQ(table.Pictured, 5u);
    if (c.width >= 57) {
      for (const std::string& line : Lines(table.Text)) EXPECT_LE(Utf8Length(line), c.width) << line;
    }
  }
  EXPECT_EQ(FormatHistory(periods, FourFigures, 67, Glyphs::Unicode).Text,
            "                   12/31/22  12/31/23   change          CAGR  trend\n"
            "Current Price         40.00     50.00  +25.00%       +49.53%  ▁▃▅▆█\n"
            "Price to Earnings         -     20.00        -  +29.12% (2y)  ▁-▆-█\n"
            "Current Dividend       2.00      2.00    0.00%         0.00%  ▄▄▄▄▄\n"
            "Net Income             0.00     25.00        -    0.00% (2y)  ▁▃█▃█\n");

  // More periods than the width has room for in a trend: it shows the latest.
  std::vector<CompanyRecord> many;
  for (int i = 0; i < 100; ++i) {
    CompanyRecord r = WorkedRecord();
    r.StockPrice = i;
    many.push_back(r);
  }
  const HistoryTable cut = FormatHistory(many, FiguresNamed({"stock_price"}), 80, Glyphs::Ascii);
  EXPECT_EQ(cut.LeftOut, 99u);
  ASSERT_LT(cut.Pictured, 100u);
  const std::vector<std::string> lines = Lines(cut.Text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 80u);
  // The latest periods rise steadily from the lowest level to the highest.
  EXPECT_EQ(lines[1].substr(80 - cut.Pictured, 1), " ");
  EXPECT_EQ(lines[1].substr(79), "#");
}

// A figure whose first years have no value, or none above 0, grows from its
// first positive value at least 300 days before the last, and the column
// says over how many years when that is not the history's first period.
TEST(HistoryTest, GrowsFromTheFirstPeriodThatHasAValue) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> periods;  // date and stock price
    const char* growth;
  };
  const Case cases[] = {
      {"from the first period", {{"1/31/21", 2}, {"1/31/22", 4}, {"1/31/23", 8}}, "+100.09%"},
      {"no price in the first year",
       {{"1/31/20", 0}, {"1/31/21", 2.05}, {"1/31/22", 3.88}, {"1/31/23", 6.36}, {"1/31/24", 8.40}, {"1/31/25", 10.85}},
       "+51.68% (4y)"},
      {"a loss first", {{"1/1/20", -5}, {"1/1/21", 0}, {"1/1/22", 100}, {"1/1/23", 200}}, "+100.09% (1y)"},
      {"a later first value within 300 days of the last is none",
       {{"1/1/23", -1}, {"6/1/23", 100}, {"1/1/24", 200}},
       "-"},
      {"the earliest of those far enough",
       {{"1/1/23", 0}, {"7/1/23", 100}, {"1/1/24", 150}, {"1/1/25", 200}},
       "+58.46% (1.5y)"},
      {"a period whose date is no date is passed over",
       {{"FY 2021", 50}, {"1/1/22", 100}, {"1/1/24", 400}},
       "+100.09% (2y)"},
      {"the last period at a loss: none", {{"1/1/22", 100}, {"1/1/23", 200}, {"1/1/24", -1}}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CompanyRecord> periods;
    for (const auto& [date, price] : c.periods) {
      CompanyRecord r = WorkedRecord();
      r.DataDate = date;
      r.StockPrice = price;
      periods.push_back(r);
    }
    const std::vector<std::string> lines =
        Lines(FormatHistory(periods, FiguresNamed({"current_price"}), 0, Glyphs::Unicode).Text);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> cells = Cells(lines[1]);
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(cells[cells.size() - 2], c.growth) << lines[1];
  }
}

namespace {

// Seven years of a company that grows its sales and its losses.
std::vector<CompanyRecord> SevenYears() {
  struct Year {
    const char* date;
    double revenue, netIncome, assets, shares, price;
  };
  const Year years[] = {
      {"1/31/19", 96666000, -178028000, 0, 0, 0},
      {"1/31/20", 264748000, -348535000, 1012720000, 0, 0},
      {"1/31/21", 592049000, -539102000, 5921739000, 288700000, 270},
      {"1/31/22", 1219327000, -679948000, 6649698000, 314600000, 275.9},
      {"1/31/23", 2065659000, -796705000, 7722322000, 325000000, 156.6},
      {"1/31/24", 2806489000, -836097000, 8223383000, 334200000, 195.4},
      {"1/31/25", 3626396000, -1285640000, 9033938000, 334100000, 181.58},
  };
  std::vector<CompanyRecord> periods;
  for (const Year& y : years) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = y.date;
    r.GrossIncome = y.revenue;
    r.NetIncome = y.netIncome;
    r.TotalAssets = y.assets;
    r.SharesOutstanding = y.shares;
    r.StockPrice = y.price;
    periods.push_back(r);
  }
  return periods;
}

const std::vector<ExportedFigure> MoneyFigures =
    FiguresNamed({"gross_income", "net_income", "total_assets", "shares_outstanding", "stock_price"});

}  // namespace

// Money and counts stored whole are shown short, with their unit, so that a
// terminal of 100 columns shows five of Snowflake's seven years where every
// digit showed three; figures per share keep two decimals; every row is
// labelled by its title.
TEST(HistoryTest, ShowsMoneyShortAndEveryRowByItsTitle) {
  const std::vector<CompanyRecord> periods = SevenYears();
  const std::vector<ExportedFigure>& figures = MoneyFigures;
  const HistoryTable table = FormatHistory(periods, figures, 100, Glyphs::Unicode);
  EXPECT_EQ(table.LeftOut, 2u);
  EXPECT_EQ(table.Text,
            "                     1/31/21   1/31/22   1/31/23   1/31/24  1/31/25   change          CAGR  trend\n"
            "Gross Income         592.05M     1.22B     2.07B     2.81B    3.63B  +29.21%       +82.94%  ▁▁▂▃▅▆█\n"
            "Net Income          -539.10M  -679.95M  -796.71M  -836.10M   -1.29B  -53.77%             -  █▇▆▅▄▄▁\n"
            "Total Assets           5.92B     6.65B     7.72B     8.22B    9.03B   +9.86%  +54.88% (5y)  ▁▂▆▆▇▇█\n"
            "Shares Outstanding   288.70M   314.60M   325.00M   334.20M  334.10M   -0.03%   +3.72% (4y)  ▁▁▇████\n"
            "Stock Price           270.00    275.90    156.60    195.40   181.58   -7.07%   -9.44% (4y)  ▁▁██▅▆▆\n");
  for (const std::string& line : Lines(table.Text)) EXPECT_LE(Utf8Length(line), 100u) << line;

  // The chart writes a value as the table does.
  EXPECT_EQ(Lines(FormatChart(periods, figures[0], 40, Glyphs::Ascii))[7], "1/31/25  |###################### 3.63B");
}

// The rows as values, for a screen that lays them out itself: the table's
// texts, and beside them the numbers and the years a growth spans.
TEST(HistoryTest, RowsGiveTheTablesTextsAndTheirValues) {
  const std::vector<CompanyRecord> periods = SevenYears();
  const std::vector<HistoryRow> rows = HistoryRows(periods, MoneyFigures);
  ASSERT_EQ(rows.size(), MoneyFigures.size());
  const HistoryRow &revenue = rows[0], &loss = rows[1], &assets = rows[2];
  EXPECT_EQ(revenue.Cells.back(), "3.63B");
  EXPECT_DOUBLE_EQ(*revenue.Values.back(), 3626396000);
  EXPECT_NEAR(*revenue.Change, 29.21, 0.005);
  EXPECT_EQ(revenue.ChangeText, "+29.21%");
  EXPECT_NEAR(*revenue.Growth, 82.94, 0.005);
  EXPECT_EQ(revenue.GrowthYears, "");  // from the first period
  EXPECT_EQ(revenue.GrowthText, "+82.94%");
  EXPECT_FALSE(loss.Growth.has_value());
  EXPECT_EQ(loss.GrowthText, "-");
  EXPECT_NEAR(*assets.Growth, 54.88, 0.005);
  EXPECT_EQ(assets.GrowthYears, "(5y)");  // from 1/31/20, the first with assets
  EXPECT_EQ(assets.GrowthText, "+54.88% (5y)");
  EXPECT_EQ(assets.Cells.front(), "0.00");

  // The sparkline of some periods takes its levels among them alone.
  EXPECT_EQ(HistorySparkline(revenue.Values, Glyphs::Unicode), "▁▁▂▃▅▆█");
  EXPECT_EQ(HistorySparkline(std::span(revenue.Values).last(3), Glyphs::Ascii), " -#");
}

// The csv and json of a history are the report's, a row per period, oldest
// first, with the figures asked for: stored numbers as well as the report's.
TEST(HistoryTest, CsvAndJsonHaveARowPerPeriodOldestFirst) {
  const std::vector<CompanyRecord> periods = WorkedYears();
  const std::vector<ExportedFigure> figures = FiguresNamed({"price_to_earnings", "net_income"});
  const auto written = [&](OutputFormat format) {
    std::ostringstream out;
    ReportWriter writer(out, format, figures);
    for (const CompanyRecord& period : periods) writer.Add("data/ACME.KV", period);
    writer.Finish();
    return out.str();
  };

  const std::optional<CsvRows> rows = ReadCsv(written(OutputFormat::Csv));
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(*rows, (CsvRows{
                       {"file", "name", "ticker", "date", "price_to_earnings", "net_income"},
                       {"data/ACME.KV", "Acme Widgets", "ACME", "12/31/19", "-10", "-10"},
                       {"data/ACME.KV", "Acme Widgets", "ACME", "12/31/20", "", "0"},
                       {"data/ACME.KV", "Acme Widgets", "ACME", "12/31/21", "12", "25"},
                       {"data/ACME.KV", "Acme Widgets", "ACME", "12/31/22", "", "0"},
                       {"data/ACME.KV", "Acme Widgets", "ACME", "12/31/23", "20", "25"},
                   }));

  const nlohmann::json json = nlohmann::json::parse(written(OutputFormat::Json));  // throws on anything not JSON
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 5u);
  const nlohmann::json first = {{"file", "data/ACME.KV"}, {"name", "Acme Widgets"},   {"ticker", "ACME"},
                                {"date", "12/31/19"},     {"price_to_earnings", -10}, {"net_income", -10}};
  EXPECT_EQ(json[0], first);
  std::vector<nlohmann::json> earnings;
  for (const nlohmann::json& period : json) earnings.push_back(period["price_to_earnings"]);
  EXPECT_EQ(earnings, (std::vector<nlohmann::json>{-10, nullptr, 12, nullptr, 20}));
  for (const nlohmann::json& period : json) EXPECT_EQ(period.size(), 6u);
}

TEST(HistoryTest, TheChartDrawsNegativeValuesLeftOfTheZeroLine) {
  const std::vector<CompanyRecord> periods = WorkedYears();
  const ExportedFigure earnings = *ExportedFigureNamed("price_to_earnings");
  // 16 columns of bars for a span of 30: 5 for -10, 6 for 12, 11 for 20.
  EXPECT_EQ(FormatChart(periods, earnings, 40, Glyphs::Unicode),
            "Price to Earnings\n"
            "12/31/19  -10.00 █████│\n"
            "12/31/20              │ -\n"
            "12/31/21              │██████ 12.00\n"
            "12/31/22              │ -\n"
            "12/31/23              │███████████ 20.00\n");
  EXPECT_EQ(FormatChart(periods, earnings, 40, Glyphs::Ascii),
            "Price to Earnings\n"
            "12/31/19  -10.00 #####|\n"
            "12/31/20              | -\n"
            "12/31/21              |###### 12.00\n"
            "12/31/22              | -\n"
            "12/31/23              |########### 20.00\n");

  // No negative value: the zero line at the left, the largest bar the whole width.
  const std::string prices = FormatChart(periods, *ExportedFigureNamed("current_price"), 30, Glyphs::Ascii);
  EXPECT_EQ(Lines(prices).back(), "12/31/23  |############# 50.00");
  EXPECT_EQ(Lines(prices)[1], "12/31/19  |### 10.00");

  // A width below the dates and values still draws every period.
  EXPECT_EQ(Lines(FormatChart(periods, earnings, 5, Glyphs::Ascii)).size(), 6u);
}
