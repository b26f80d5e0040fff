/*
 * Checks what ReportWriter produces as csv, json and plain text by reading the output back and
 * comparing it with expected values. The fixture saves three companies, loads them again and
 * exports them through one writer: Add for each company, then Finish, then the text is taken.
 * WantFigures holds the expected numbers, and each company carries a member pointer to its column
 * there. Plain text is compared with the report screen drawn on a headless console. The later
 * tests build their records in memory, to probe hostile bytes and the way numbers are written.
 */
#include "analysis/report_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "record/company_file.h"
#include "record/real6.h"
#include "screen/window_stack.h"
#include "screens/report_screen.h"
#include "support/headless_console.h"
#include "support/report_readers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

using Figure = std::optional<double>;
// Stands for a figure that cannot be computed, which is not the same as 0. Csv must leave its
// field empty and json must write null, while plain text shows 0.00 as the screen does.
constexpr Figure Undefined = std::nullopt;

// Sets just the name, so the numbers keep their default of 0. Ratios become undefined, while
// price, dividend and market value stay true zeros.
CompanyRecord AllZero() {
  CompanyRecord r;
  r.CompanyName = "Nothing Ltd";
  return r;
}

// Losses, a true zero beside undefined figures, and texts that need quoting
// or escaping.
CompanyRecord Negative() {
  CompanyRecord r = WorkedRecord();
  // The comma and quotes force csv to quote the field, and json to escape the quotes. The carriage
  // return and line feed are code page bytes here and come out as glyphs, not as a line break.
  r.CompanyName = "Loss, \"Big\"\r\nInc";
  r.TickerSymbol = "L\\S";
  // Mixes control codes with a byte above 0x7F. The slash also ends the \xe9 escape: a hex digit
  // in its place would be read as part of the escape.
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
// The order matters: the csv header and the json keys are compared with this table position by
// position. A figure added to the report needs a row here at the same place, with a value for each
// of the three companies.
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
    {"market_value_millions", 0.0005, 0, 0.0005},  // no division: 0 shares is 0
    {"reinvestment_rate_pct", 5, Undefined, ((-2.5 - 2) / 10) * 100},
    {"inventory_turnover", 5, Undefined, 5},
    {"times_interest_earned", 5, Undefined, Undefined},
    {"debt_to_total_assets_pct", 37.5, Undefined, 37.5},
    {"debt_to_equity_pct", 150, Undefined, 150},
    // One period each: nothing to grow from or to score against.
    {"revenue_growth_pct", Undefined, Undefined, Undefined},
    {"net_income_growth_pct", Undefined, Undefined, Undefined},
    {"eps_growth_pct", Undefined, Undefined, Undefined},
    {"graham_number", 23.717082451262844, Undefined, Undefined},  // sqrt(22.5 * 2.5 * 10); a loss has none
    {"f_score_6", Undefined, Undefined, Undefined},
};

// Want selects a column of WantFigures, so one loop serves all three companies:
// WantFigures[k].*c.Want reads Worked, Zero or Negative depending on the company.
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

  // The record kept for the tests is the one read back, not the one built above. A failed ASSERT
  // here makes GoogleTest skip the test body, so no test runs on a partly filled list.
  void SetUp() override {
    const Company stored[] = {{"ACME", WorkedRecord(), &Expected::Worked},
                              {"Zero", AllZero(), &Expected::Zero},
                              {"Neg", Negative(), &Expected::Negative}};
    for (const Company& c : stored) {
      ASSERT_EQ(SaveCompanyFile(c.File, c.Record).Error.Kind, Failure::None);
      const Result<CompanyRecord> read = ReadCompanyFile(".", c.File);
      ASSERT_TRUE(read.Ok()) << c.File;
      ASSERT_EQ(read.Value, c.Record);  // every figure is exact in the file
      companies.push_back({c.File, read.Value, c.Want});
    }
  }

  // Passes no list of figures, so the writer exports its full set, which WantFigures must match.
  // Finish comes before the stream is read, because the document is complete only then. With no
  // companies, Finish is the sole call after construction.
  std::string Export(OutputFormat format) const {
    std::ostringstream out;
    ReportWriter writer(out, format);
    for (const Company& c : companies) writer.Add(c.File, c.Record);
    writer.Finish();
    return out.str();
  }
};

// A number as exported: it must read back as the figure to the 12 digits a
// stored figure carries, and a spreadsheet must not meet an exponent.
void ExpectNumber(const std::string& text, double want) {
  EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
  double got = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), got);
  ASSERT_EQ(error, std::errc()) << text;
  // Requires the number to fill the whole field; from_chars alone would accept "2.5x" as 2.5.
  EXPECT_EQ(end, text.data() + text.size()) << text;
  char twelve[32];
  // One digit before the point and eleven after make twelve. For 80.0 / 60.0 this gives
  // 1.33333333333e+00, and the exported text must parse to that same double. Comparing doubles
  // leaves the spelling of the number free.
  std::snprintf(twelve, sizeof twelve, "%.11e", want);
  EXPECT_EQ(got, std::strtod(twelve, nullptr)) << text;
}

// Keeps empty lines inside the text, which the plain format uses as separators, but a final line
// end adds no extra empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(ReportExportTest, CsvHasTheHeaderAndOneRowPerFileFieldByField) {
  const std::optional<CsvRows> rows = ReadCsv(Export(OutputFormat::Csv));
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1 + companies.size());
  std::vector<std::string> header = {"file", "name", "ticker", "date"};
  for (const Expected& e : WantFigures) header.push_back(e.Key);
  EXPECT_EQ((*rows)[0], header);

  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    SCOPED_TRACE(c.File);
    const std::vector<std::string>& row = (*rows)[i + 1];
    // Fatal, because the loop below indexes the row by the table: the four text columns come
    // first, so figure k sits at 4 + k.
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[0], c.File);
    EXPECT_EQ(row[1], Cp437TextToUtf8(c.Record.CompanyName.View()));
    EXPECT_EQ(row[2], Cp437TextToUtf8(c.Record.TickerSymbol.View()));
    EXPECT_EQ(row[3], Cp437TextToUtf8(c.Record.DataDate.View()));
    for (std::size_t k = 0; k < std::size(WantFigures); ++k) {
      SCOPED_TRACE(WantFigures[k].Key);
      const Figure want = WantFigures[k].*c.Want;
      if (want) {
        ExpectNumber(row[4 + k], *want);
      } else {
        // An undefined figure must not turn into 0. The quick ratio shows the difference: Neg has
        // (40 - 40) / 60, a real 0 that needs a number, while Zero has no liabilities to divide by
        // and needs an empty field.
        EXPECT_EQ(row[4 + k], "");
      }
    }
  }
}

TEST_F(ReportExportTest, JsonHasOneObjectPerFileWithTheSameKeys) {
  const std::string text = Export(OutputFormat::Json);
  const std::optional<JsonValue> json = JsonReader::Read(text);
  ASSERT_TRUE(json.has_value()) << text;
  ASSERT_EQ(json->Type, JsonValue::Kind::Array);
  ASSERT_EQ(json->Items.size(), companies.size());

  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    SCOPED_TRACE(c.File);
    const JsonValue& object = json->Items[i];
    ASSERT_EQ(object.Type, JsonValue::Kind::Object);
    // The exact count rules out extra keys, and the loops below then check name and order. Keys
    // and Items run in parallel, so index k means the same member in both.
    ASSERT_EQ(object.Keys.size(), 4 + std::size(WantFigures));
    const std::pair<const char*, std::string> texts[] = {{"file", c.File},
                                                         {"name", Cp437TextToUtf8(c.Record.CompanyName.View())},
                                                         {"ticker", Cp437TextToUtf8(c.Record.TickerSymbol.View())},
                                                         {"date", Cp437TextToUtf8(c.Record.DataDate.View())}};
    for (std::size_t k = 0; k < std::size(texts); ++k) {
      SCOPED_TRACE(texts[k].first);
      EXPECT_EQ(object.Keys[k], texts[k].first);
      EXPECT_EQ(object.Items[k].Type, JsonValue::Kind::String);
      EXPECT_EQ(object.Items[k].Text, texts[k].second);
    }
    for (std::size_t k = 0; k < std::size(WantFigures); ++k) {
      SCOPED_TRACE(WantFigures[k].Key);
      const JsonValue& value = object.Items[4 + k];
      EXPECT_EQ(object.Keys[4 + k], WantFigures[k].Key);
      const Figure want = WantFigures[k].*c.Want;
      if (!want) {
        // The key must still be present with a null value, so that every object has the same
        // members.
        EXPECT_EQ(value.Type, JsonValue::Kind::Null);
        continue;
      }
      ASSERT_EQ(value.Type, JsonValue::Kind::Number);
      ExpectNumber(value.Text, *want);
    }
  }
}

// Emptying the list after SetUp leaves a writer that gets no Add. The csv header and the json
// brackets must not depend on a first company arriving.
TEST_F(ReportExportTest, NoCompaniesStillGiveAWellFormedDocument) {
  companies.clear();
  const std::optional<CsvRows> rows = ReadCsv(Export(OutputFormat::Csv));
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 1u);  // the header alone
  const std::optional<JsonValue> json = JsonReader::Read(Export(OutputFormat::Json));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(json->Type, JsonValue::Kind::Array);
  EXPECT_TRUE(json->Items.empty());
  EXPECT_EQ(Export(OutputFormat::Text), "");
}

// The plain text must read as the screen does: the same rows, columns,
// glyphs and values, figures that cannot be computed as 0.00, just without
// the window around them; but a loss-maker's price to earnings, which the
// screen shows as its number, is n/m.
TEST_F(ReportExportTest, TextShowsTheRowsOfTheReportScreen) {
  std::vector<std::string> want;
  for (const Company& c : companies) {
    HeadlessConsole console;
    OpenWindow(1, 1, 25, 80, MakeAttr(15, 0), MakeAttr(15, 0), 0, 0, 0, 0);
    // Queued before ShowReport is called, since the call takes its keys while it runs and the test
    // has no chance to supply them later.
    console.ScriptKeys({Key::F7});
    ShowReport(c.Record);
    std::vector<std::string> screen = RowsAt(console, 2, 2, 78, 23);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    for (std::string& row : screen) row.erase(row.find_last_not_of(' ') + 1);

    if (!want.empty()) want.push_back("");
    // A company's block is the file name, a blank line, the heading from screen row 3, a blank
    // line, rows 7 to 12, a blank line and rows 15 to 21: 18 lines in all. Screen rows count from
    // 1, hence the - 1 in each index.
    want.insert(want.end(), {c.File, "", screen[3 - 1], ""});
    for (int row = 7; row <= 12; ++row) want.push_back(screen[row - 1]);
    want.push_back("");
    for (int row = 15; row <= 21; ++row) want.push_back(screen[row - 1]);
    if (c.File == std::string("Neg")) {
      // Counts back over the 7 lower rows, the blank line and the 6 upper rows to reach the first
      // upper row, which holds the price to earnings. Four characters then replace the six of
      // "-20.00", so the expected line ends two columns sooner.
      std::string& earnings = want[want.size() - 7 - 1 - 6];
      ASSERT_TRUE(earnings.ends_with("Price to Earnings             -20.00")) << earnings;
      earnings.replace(earnings.size() - 6, 6, " n/m");
    }
  }
  EXPECT_EQ(Lines(Export(OutputFormat::Text)), want);
}

TEST(ReportTextTest, KeepsWhatTheScreenWouldOverdraw) {
  CompanyRecord r = WorkedRecord();
  r.StockPrice = 12345678901;  // "12345678901.00" runs past column 40
  std::ostringstream out;
  ReportWriter writer(out, OutputFormat::Text);
  writer.Add("ACME", r);
  writer.Finish();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 5u);
  // Index 4 is the first row of figures, after the file name, a blank, the heading and a blank.
  // Both numbers must stay whole, the second being 12345678901 / 2.5, with one blank between the
  // overlong value and the next label.
  EXPECT_EQ(lines[4], "Current Price                12345678901.00 Price to Earnings        4938271560.40");
}

namespace {

// What a terminal may be given: strict UTF-8 whose only control characters
// are the format's own line ends.
void ExpectCleanUtf8(const std::string& text, OutputFormat format) {
  // The loop has no increment of its own, because NextUtf8 moves at past the character it reads.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = NextUtf8(text, at);
    ASSERT_TRUE(c.has_value()) << "invalid UTF-8 at byte " << start;
    // In csv a line feed counts as a line end only straight after a carriage return, and the next
    // check accepts a carriage return only before a line feed. Either one alone falls through to
    // the control test and fails.
    if (*c == '\n' && (format != OutputFormat::Csv || (start > 0 && text[start - 1] == '\r'))) continue;
    if (*c == '\r' && format == OutputFormat::Csv && text.substr(start, 2) == "\r\n") continue;
    // Covers the controls below 0x20, DEL, and the range 0x80 to 0x9F, which some terminals obey
    // as well. U+00A0 is let through because it is the glyph of byte 255.
    EXPECT_FALSE(*c < 0x20 || (*c >= 0x7F && *c < 0xA0))
        << "control U+" << std::hex << unsigned(*c) << " at byte " << std::dec << start;
  }
}

}  // namespace

// Every byte 0-255 in the record's texts and a file name of invalid UTF-8 and
// control characters: each format shows the screen's glyph for every byte,
// '?' for what the name cannot show, and nothing a terminal would obey.
TEST(ReportTextsTest, EveryByteAndAHostileFileNameGiveCleanUtf8InEveryFormat) {
  std::vector<CompanyRecord> records;
  std::string all;
  for (int code = 0; code < 256; ++code) all += char(code);
  // Each step uses up 38 bytes, the 25, 5 and 8 given to the three texts, so 256 bytes fill seven
  // records. The last starts at 228 and its date would start at 258; substr throws beyond the end,
  // so min pulls the start back to 256 and the date is empty.
  for (std::size_t at = 0; at < all.size(); at += 25 + 5 + 8) {
    CompanyRecord r = WorkedRecord();
    r.CompanyName = all.substr(at, 25);
    r.TickerSymbol = all.substr(std::min(at + 25, all.size()), 5);
    r.DataDate = all.substr(std::min(at + 30, all.size()), 8);
    records.push_back(r);
  }
  CompanyRecord hostile = WorkedRecord();
  // Holds the sequences that set a terminal's title and clear its screen. Once the escape byte is
  // shown as an arrow glyph, the rest is plain text.
  hostile.CompanyName = "Caf\x82 \x1b]0;pwn\x07\x1b[2J";
  // The length is given explicitly because the text starts with a 0 byte, where a plain C string
  // would end.
  hostile.TickerSymbol = std::string_view("\0A\x7f\xff\x9b", 5);
  hostile.DataDate = std::string_view("\r\n\t\x1b\x07\x08\0\x01", 8);
  records.push_back(hostile);
  // The file name is treated as UTF-8, not as code page bytes, so its controls have no glyph and
  // become '?'. The last three marks stand for the bell, the invalid byte 0xFF and the two-byte
  // U+009B, which is valid UTF-8 but still a control.
  const std::string file = "Caf\xc3\xa9\x1b]0;x\x07\xff\xc2\x9b.kv";
  const char* const wantFile = "Café?]0;x???.kv";
  const char* const wantName = "Café ←]0;pwn•←[2J";
  const char* const wantTicker = " A⌂\u00a0¢";
  const char* const wantDate = "♪◙○←•◘ ☺";

  const auto exported = [&](OutputFormat format) {
    std::ostringstream out;
    ReportWriter writer(out, format);
    for (const CompanyRecord& r : records) writer.Add(file, r);
    writer.Finish();
    return out.str();
  };
  // What each record's texts must come out as: the glyphs of the code page.
  const auto expectTexts = [&](std::size_t i, const std::string& name, const std::string& ticker,
                               const std::string& date) {
    // Works backwards: the exported glyphs are turned into code page bytes again and compared with
    // the record, so a dropped or swapped glyph shows up for any byte value.
    SCOPED_TRACE(::testing::Message() << "record " << i);
    std::string bytes;
    for (const std::string& glyphs : {name, ticker, date}) {
      const std::optional<std::string> codes = Utf8ToCp437(glyphs);
      ASSERT_TRUE(codes.has_value()) << glyphs;
      bytes += *codes;
    }
    const CompanyRecord& r = records[i];
    std::string want =
        std::string(r.CompanyName.View()) + std::string(r.TickerSymbol.View()) + std::string(r.DataDate.View());
    std::replace(want.begin(), want.end(), '\0', ' ');  // the screen shows 0 as a blank
    EXPECT_EQ(bytes, want);
  };

  {
    SCOPED_TRACE("csv");
    const std::string text = exported(OutputFormat::Csv);
    ExpectCleanUtf8(text, OutputFormat::Csv);
    const std::optional<CsvRows> rows = ReadCsv(text);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1 + records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::vector<std::string>& row = (*rows)[1 + i];
      ASSERT_GE(row.size(), 4u);
      EXPECT_EQ(row[0], wantFile);
      expectTexts(i, row[1], row[2], row[3]);
    }
    EXPECT_EQ(rows->back()[1], wantName);
    EXPECT_EQ(rows->back()[2], wantTicker);
    EXPECT_EQ(rows->back()[3], wantDate);
  }
  {
    SCOPED_TRACE("json");
    const std::string text = exported(OutputFormat::Json);
    ExpectCleanUtf8(text, OutputFormat::Json);
    // With exceptions off, a parse error comes back as a discarded value, which the next check
    // reports as an ordinary test failure.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(json.is_discarded()) << "not strict JSON of valid UTF-8";
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(json[i]["file"], wantFile);
      expectTexts(i, json[i]["name"], json[i]["ticker"], json[i]["date"]);
    }
    EXPECT_EQ(json.back()["name"], wantName);
    EXPECT_EQ(json.back()["ticker"], wantTicker);
    EXPECT_EQ(json.back()["date"], wantDate);
  }
  {
    SCOPED_TRACE("text");
    const std::string text = exported(OutputFormat::Text);
    ExpectCleanUtf8(text, OutputFormat::Text);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 18u);
    // The hostile record was added last, so its block is the final 18 lines: the file name at
    // offset 0 and the heading at offset 2.
    const std::size_t last = lines.size() - 18;  // the hostile record's block
    EXPECT_EQ(lines[last], wantFile);
    EXPECT_EQ(lines[last + 2],
              std::string(" ") + wantName + "           Ticker " + wantTicker + "        Data Date " + wantDate);
  }
}

// Exported numbers carry the 12 digits of a stored figure, in the shortest
// form, never an exponent, never a signed zero.
TEST(ReportNumbersTest, ExportedNumbersAreWhatAPersonWouldWrite) {
  struct Case {
    const char* name;
    void (*change)(CompanyRecord&);
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {"a typed dividend of 1.20", [](CompanyRecord& r) { r.Dividend = RoundToReal6(1.2); }, "current_dividend", "1.2"},
      {"its payout ratio", [](CompanyRecord& r) { r.Dividend = RoundToReal6(1.2); }, "dividend_payout_ratio_pct", "48"},
      {"a negative zero",  // earnings per share equal to the dividend over a negative book value
       [](CompanyRecord& r) {
         // Earnings of 20 / 10 = 2 less the dividend of 2 leave 0, and dividing that by the book
         // value of -100 / 10 = -10 gives -0. The export must drop the sign.
         r.NetIncome = 20;
         r.StockholderEquity = -100;
       },
       "reinvestment_rate_pct", "0"},
      {"a third", [](CompanyRecord& r) { r.CurrentAssets = 1, r.CurrentLiabilities = 3; }, "current_ratio",
       "0.333333333333"},
      {"the largest six-byte real", [](CompanyRecord& r) { r.StockPrice = 0x1.fffffffffep126; }, "current_price",
       "170141183460000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompanyRecord r = WorkedRecord();
    c.change(r);
    for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Json}) {
      std::ostringstream out;
      ReportWriter writer(out, format);
      writer.Add("ACME", r);
      writer.Finish();
      std::string got;
      if (format == OutputFormat::Csv) {
        const std::optional<CsvRows> rows = ReadCsv(out.str());
        ASSERT_TRUE(rows.has_value() && rows->size() == 2);
        for (std::size_t i = 0; i < (*rows)[0].size(); ++i)
          if ((*rows)[0][i] == c.key) got = (*rows)[1].at(i);
      } else {
        const std::optional<JsonValue> json = JsonReader::Read(out.str());
        ASSERT_TRUE(json.has_value() && json->Items.size() == 1);
        const JsonValue* value = json->Items[0].Member(c.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Type, JsonValue::Kind::Number);
        // Takes the digits as written. Parsing them into a double would hide an exponent, surplus
        // digits or a signed zero, which are what these cases look for.
        got = value->Text;
      }
      EXPECT_EQ(got, c.want) << (format == OutputFormat::Csv ? "csv" : "json");
    }
  }
}
