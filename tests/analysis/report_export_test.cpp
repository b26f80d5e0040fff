#include "analysis/report_export.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "company/data_file.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"
#include "support/report_readers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

using Figure = std::optional<double>;
constexpr Figure Undefined = std::nullopt;

CompanyRecord AllZero() {
  CompanyRecord r;
  r.CompanyName = "Nothing Ltd";
  return r;
}

// Losses, a true zero beside undefined figures, and texts that need quoting
// or escaping.
CompanyRecord Negative() {
  CompanyRecord r = WorkedRecord();
  r.CompanyName = "Loss, \"Big\"\r\nInc";
  r.TickerSymbol = "L\\S";
  r.DataDate = "\t\x01\x7f\xe9/89";
  r.NetIncome = -25;
  r.CurrentAssets = 40;   // equal to the inventory: a quick ratio of exactly 0
  r.InterestExpense = 0;  // times interest earned cannot be computed
  return r;
}

// Each figure's key, in the report's order, and its value for the three companies.
struct Expected {
  const char* Key;
  Figure Worked, Zero, Negative;
};
const Expected WantFigures[] = {
    {"current_price", 50, 0, 50},
    {"price_to_earnings", 20, Undefined, -20},
    {"current_dividend", 2, 0, 2},
    {"price_to_sales", 2.5, Undefined, 2.5},
    {"dividend_yield_pct", 4, Undefined, 4},
    {"price_to_dividend", 25, Undefined, 25},
    {"earnings_yield_pct", 5, Undefined, -5},
    {"price_to_book_value", 5, Undefined, 5},
    {"earnings_per_share", 2.5, Undefined, -2.5},
    {"dividend_payout_ratio_pct", 80, Undefined, -80},
    {"book_value_per_share", 10, Undefined, 10},
    {"sales_per_share", 20, Undefined, 20},
    {"profit_margin_pct", 12.5, Undefined, -12.5},
    {"return_on_investments_pct", 6.25, Undefined, -6.25},
    {"current_ratio", 2, Undefined, 40.0 / 60.0},
    {"return_on_equity_pct", 25, Undefined, -25},
    {"quick_ratio", 80.0 / 60.0, Undefined, 0},
    {"avg_collection_period", 54, Undefined, 54},
    {"fixed_asset_turnover", 1.25, Undefined, 1.25},
    {"total_asset_turnover", 0.5, Undefined, 0.5},
    {"market_value_millions", 0.0005, Undefined, 0.0005},
    {"reinvestment_rate_pct", 5, Undefined, ((-2.5 - 2) / 10) * 100},
    {"inventory_turnover", 5, Undefined, 5},
    {"times_interest_earned", 5, Undefined, Undefined},
    {"debt_to_total_assets_pct", 37.5, Undefined, 37.5},
    {"debt_to_equity_pct", 150, Undefined, 150},
};

struct Company {
  const char* File;
  CompanyRecord Record;
  Figure Expected::*Want;
};

// The three companies as the command line meets them: stored by the
// program's own writer, read back from their files.
struct ReportExportTest : testing::Test {
  TempDir dir;
  std::vector<Company> companies;

  void SetUp() override {
    const Company stored[] = {{"ACME", WorkedRecord(), &Expected::Worked},
                              {"Zero", AllZero(), &Expected::Zero},
                              {"Neg", Negative(), &Expected::Negative}};
    for (const Company& c : stored) {
      CurrentCompany = c.Record;
      ASSERT_EQ(SaveCompanyFile(c.File), Failure::None);
      const Result<CompanyRecord> read = ReadCompanyFile(".", c.File);
      ASSERT_TRUE(read.Ok()) << c.File;
      ASSERT_EQ(read.Value, c.Record);  // every figure is exact in the file
      companies.push_back({c.File, read.Value, c.Want});
    }
    CurrentCompany = {};
  }

  std::string Export(ReportFormat format) const {
    std::ostringstream out;
    ReportWriter writer(out, format);
    for (const Company& c : companies) writer.Add(c.File, c.Record);
    writer.Finish();
    return out.str();
  }
};

// A number as exported: it must read back as exactly the figure, and a
// spreadsheet must not meet an exponent.
void ExpectNumber(const std::string& text, double want) {
  EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
  double got = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), got);
  ASSERT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  EXPECT_EQ(got, want) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(ReportExportTest, CsvHasTheHeaderAndOneRowPerFileFieldByField) {
  const std::optional<CsvRows> rows = ReadCsv(Export(ReportFormat::Csv));
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1 + companies.size());
  std::vector<std::string> header = {"file", "name", "ticker", "date"};
  for (const Expected& e : WantFigures) header.push_back(e.Key);
  EXPECT_EQ((*rows)[0], header);

  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    SCOPED_TRACE(c.File);
    const std::vector<std::string>& row = (*rows)[i + 1];
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[0], c.File);
    EXPECT_EQ(row[1], c.Record.CompanyName.View());
    EXPECT_EQ(row[2], c.Record.TickerSymbol.View());
    EXPECT_EQ(row[3], c.Record.DataDate.View());
    for (std::size_t k = 0; k < std::size(WantFigures); ++k) {
      SCOPED_TRACE(WantFigures[k].Key);
      const Figure want = WantFigures[k].*c.Want;
      if (want) {
        ExpectNumber(row[4 + k], *want);
      } else {
        EXPECT_EQ(row[4 + k], "");
      }
    }
  }
}

TEST_F(ReportExportTest, JsonHasOneObjectPerFileWithTheSameKeys) {
  const std::string text = Export(ReportFormat::Json);
  for (char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "every byte above 127 is escaped";
  const std::optional<JsonValue> json = JsonReader::Read(text);
  ASSERT_TRUE(json.has_value()) << text;
  ASSERT_EQ(json->Type, JsonValue::Kind::Array);
  ASSERT_EQ(json->Items.size(), companies.size());

  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    SCOPED_TRACE(c.File);
    const JsonValue& object = json->Items[i];
    ASSERT_EQ(object.Type, JsonValue::Kind::Object);
    ASSERT_EQ(object.Keys.size(), 4 + std::size(WantFigures));
    const std::pair<const char*, std::string_view> texts[] = {{"file", c.File},
                                                              {"name", c.Record.CompanyName.View()},
                                                              {"ticker", c.Record.TickerSymbol.View()},
                                                              {"date", c.Record.DataDate.View()}};
    for (std::size_t k = 0; k < std::size(texts); ++k) {
      SCOPED_TRACE(texts[k].first);
      EXPECT_EQ(object.Keys[k], texts[k].first);
      EXPECT_EQ(object.Items[k].Type, JsonValue::Kind::String);
      EXPECT_EQ(object.Items[k].Text, texts[k].second);  // the record's bytes, escapes undone
    }
    for (std::size_t k = 0; k < std::size(WantFigures); ++k) {
      SCOPED_TRACE(WantFigures[k].Key);
      const JsonValue& value = object.Items[4 + k];
      EXPECT_EQ(object.Keys[4 + k], WantFigures[k].Key);
      const Figure want = WantFigures[k].*c.Want;
      if (!want) {
        EXPECT_EQ(value.Type, JsonValue::Kind::Null);
        continue;
      }
      ASSERT_EQ(value.Type, JsonValue::Kind::Number);
      ExpectNumber(value.Text, *want);
    }
  }
}

TEST_F(ReportExportTest, NoCompaniesStillGiveAWellFormedDocument) {
  companies.clear();
  const std::optional<CsvRows> rows = ReadCsv(Export(ReportFormat::Csv));
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 1u);  // the header alone
  const std::optional<JsonValue> json = JsonReader::Read(Export(ReportFormat::Json));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(json->Type, JsonValue::Kind::Array);
  EXPECT_TRUE(json->Items.empty());
  EXPECT_EQ(Export(ReportFormat::Text), "");
}

// The plain text must read as the screen does: the same rows, columns and
// values, undefined figures as 0.00, just without the window around them.
TEST_F(ReportExportTest, TextShowsTheRowsOfTheReportScreen) {
  companies.pop_back();  // a line break in the name: the screen shows it as a glyph
  std::vector<std::string> want;
  for (const Company& c : companies) {
    HeadlessConsole console;
    CurrentCompany = c.Record;
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    console.ScriptKeys({Key::F7});
    ShowReport();
    std::vector<std::string> screen = RowsAt(console, 2, 2, 78, 23);
    for (std::string& row : screen) row.erase(row.find_last_not_of(' ') + 1);

    if (!want.empty()) want.push_back("");
    want.insert(want.end(), {c.File, "", screen[3 - 1], ""});
    for (int row = 7; row <= 12; ++row) want.push_back(screen[row - 1]);
    want.push_back("");
    for (int row = 15; row <= 21; ++row) want.push_back(screen[row - 1]);
  }
  CurrentCompany = {};
  EXPECT_EQ(Lines(Export(ReportFormat::Text)), want);
}

TEST(ReportTextTest, KeepsWhatTheScreenWouldOverdrawAndHidesControlBytes) {
  CompanyRecord r = WorkedRecord();
  r.CompanyName = "Bell\aand\x1b[2JCo";
  r.StockPrice = 12345678901;  // "12345678901.00" runs past column 40
  std::ostringstream out;
  ReportWriter writer(out, ReportFormat::Text);
  writer.Add("odd\x9b.kv", r);
  writer.Finish();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "odd?.kv");
  EXPECT_EQ(lines[2].substr(0, 16), " Bell?and?[2JCo ");
  EXPECT_EQ(lines[4], "Current Price                12345678901.00 Price to Earnings        4938271560.40");
}

TEST(ShortestFixedTest, ReadsBackExactlyWithoutAnExponent) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {50, "50"},
      {-2.5, "-2.5"},
      {0.0005, "0.0005"},
      {80.0 / 60.0, "1.3333333333333333"},
      {1e-30, nullptr},                          // dozens of zeros after the point
      {0x1p-128 / 0x1.fffffffffep126, nullptr},  // the smallest ratio two Real6 figures give
      {0x1.fffffffffep126 / 0x1p-128, nullptr},  // and the largest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = ShortestFixed(c.value);
    if (c.want != nullptr) {
      EXPECT_EQ(text, c.want);
    }
    ExpectNumber(text, c.value);
  }
}
