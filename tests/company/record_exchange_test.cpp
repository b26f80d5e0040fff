/*
 * Checks both directions of the company record exchange: records written out as CSV or JSON, and
 * text read back into rows or a list of problems. The helpers feed fixture records through
 * RecordWriter, and ReadImport turns the resulting text into a CheckedRows whose problems Names
 * joins into one string for comparison. Round trips are compared through the encoded bytes of a
 * record or figure. The import tests instead pin exact problem messages, line numbers and values,
 * so a change of wording or of line counting in the reader shows up here.
 */
#include "company/record_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "company/exported_text.h"
#include "company/real6.h"
#include "company/record_import.h"
#include "support/worked_example.h"

namespace {

struct Stored {
  std::string file;
  CompanyRecord record;
};

// Finish comes after the last Add and before the text is taken, since it completes the output. It
// also runs when there are no files, which is how an empty JSON export still becomes "[]".
std::string Exported(const std::vector<Stored>& files, ExportFormat format) {
  std::ostringstream out;
  RecordWriter writer(out, format);
  for (const Stored& s : files) writer.Add(s.file, s.record);
  writer.Finish();
  return out.str();
}

// The companies a round trip must give back byte for byte.
std::vector<Stored> Fixtures() {
  std::vector<Stored> files = {{"ACME.KV", WorkedRecord()}};
  // The two ends of the six-byte range in both signs, then values whose decimal text is long or
  // has an exponent. RoundToReal6 first brings a double such as 1/3 to a value six bytes can hold,
  // so that the comparison starts from what a record really stores.
  CompanyRecord extremes;
  extremes.CompanyName = "Extremes";
  extremes.StockPrice = Real6Max;
  extremes.Dividend = -Real6Max;
  extremes.SharesOutstanding = Real6Min;
  extremes.GrossIncome = -Real6Min;
  extremes.NetIncome = RoundToReal6(-0.001);
  extremes.TotalAssets = RoundToReal6(3.7e-30);
  extremes.CurrentAssets = RoundToReal6(1.0 / 3);
  extremes.CurrentLiabilities = RoundToReal6(123456789012.5);
  extremes.StockholderEquity = RoundToReal6(-98765.4321);
  // An untouched record has 1 in this field, so a zero that got lost on the way would come back as
  // 1 and be noticed.
  extremes.PreferredStockObligation = 0;
  files.push_back({"big", extremes});
  CompanyRecord texts;
  // Comma, quote and line break are the characters that force quoting in CSV and escaping in JSON.
  // The next two texts add a short quoted one and codes from the control and upper ranges.
  texts.CompanyName = "Smith, \"Jones\"\r\nand Co";
  texts.TickerSymbol = "a,\"b";
  texts.DataDate = std::string("\x82\x1B\x7F\xFF\x01 \xB0\x9B");
  files.push_back({"Texts.kv", texts});
  // Every code a text can hold, 25 at a time: each has a glyph of its own.
  for (int from = 1; from < 256; from += 25) {
    CompanyRecord codes;
    std::string name;
    // Code 0 is left out by starting at 1. The groups start at 1, 26, 51 and so on to 251, the
    // last holding only 251 to 255. A group is 25 codes because a longer company name is refused
    // on import.
    for (int c = from; c < from + 25 && c < 256; ++c) name += char(c);
    codes.CompanyName = name;
    // The starting code makes each file name distinct (C1, C26, ...), which matters because an
    // import refuses the same file twice.
    files.push_back({"C" + std::to_string(from), codes});
  }
  return files;
}

// Ends each problem with a newline, so an empty result means no problems and a failed comparison
// prints the messages themselves.
std::string Names(const CheckedRows& checked) {
  std::string all;
  for (const std::string& problem : checked.Problems) all += problem + "\n";
  return all;
}

}  // namespace

TEST(RecordExchangeTest, CsvAndJsonGiveBackEveryByteOfTheRecords) {
  const std::vector<Stored> files = Fixtures();
  for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
    SCOPED_TRACE(format == ExportFormat::Csv ? "csv" : "json");
    // The same input name serves both formats, so the reader has to tell CSV from JSON by the
    // content alone.
    const CheckedRows checked = ReadImport("backup", Exported(files, format));
    EXPECT_EQ(Names(checked), "");
    // An assertion, not an expectation, because the loop below indexes Rows by the position in
    // files.
    ASSERT_EQ(checked.Rows.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i].file);
      // The import drops the extension but keeps the case: "Texts.kv" becomes "Texts". A name
      // without a dot, such as "big", stays whole because find then gives npos and substr takes
      // everything.
      const std::string base = files[i].file.substr(0, files[i].file.find('.'));
      EXPECT_EQ(checked.Rows[i].BaseName, base);
      // Comparing the encoded form covers the whole record at once, including fields no fixture
      // sets.
      EXPECT_EQ(EncodeRecord(checked.Rows[i].Record), EncodeRecord(files[i].record));
    }
  }
}

// Each figure is written in its shortest form: the reading side must land on
// exactly the same six bytes for any value, not just the ones chosen above.
TEST(RecordExchangeTest, AnySixByteRealSurvivesItsShortestText) {
  // The fixed seed gives the same sequence on every run, so a failing value can be reproduced.
  std::mt19937_64 random(12);
  for (int i = 0; i < 20000; ++i) {
    const int exponent = int(random() % 255) - 127;
    // Shifting 64 random bits right by 25 leaves 39; scaled by 2 to the power -39 they lie in [0,
    // 1), and adding 1 gives a fraction in [1, 2). The exponent alone then sets the magnitude,
    // from -127 to 127, so tiny and huge values come up as often as ordinary ones.
    const double fraction = 1 + double(random() >> 25) * 0x1p-39;
    const double value = RoundToReal6(std::ldexp(random() % 2 ? -fraction : fraction, exponent));
    const NumberCell read = ReadNumberCell(ShortestReal6(value));
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(read.Value) << ShortestReal6(value);
    ASSERT_EQ(EncodeReal6(*read.Value), EncodeReal6(value)) << ShortestReal6(value);
  }
}

TEST(RecordExchangeTest, ExportWritesTheStoredRecordWhole) {
  const std::string csv = Exported({{"data/ACME.KV", WorkedRecord()}}, ExportFormat::Csv);
  // Pins the column order and header names, the CR LF line ends, and that the file name is written
  // as given, with its directory and extension. Cells without special characters stay unquoted.
  EXPECT_EQ(csv,
            "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,total_assets,"
            "current_assets,current_liabilities,stockholder_equity,fixed_assets,accounts_receivable,inventory,"
            "total_debt,income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\r\n"
            "data/ACME.KV,Acme Widgets,ACME,12/31/89,50,2,10,200,25,400,120,60,100,160,30,40,150,50,10,1\r\n");
  const std::string json = Exported({{"ACME", WorkedRecord()}}, ExportFormat::Json);
  EXPECT_TRUE(json.starts_with("[\n  {\n    \"file\": \"ACME\",\n    \"name\": \"Acme Widgets\",\n"
                              "    \"ticker\": \"ACME\",\n    \"date\": \"12/31/89\",\n    \"stock_price\": 50,\n"))
      << json;
  EXPECT_TRUE(json.ends_with(",\n    \"preferred_stock_obligation\": 1\n  }\n]\n")) << json;
  EXPECT_EQ(Exported({}, ExportFormat::Json), "[]\n");
}

TEST(RecordImportTest, ReadsNumbersAsPlainDecimalsWithinTheSixByteRange) {
  struct Case {
    const char* text;
    std::optional<double> want;  // nullopt: refused
    // Stays empty for accepted texts, so those cases also check that no problem is reported.
    const char* problem = "";
  };
  // Blank text counts as zero and surrounding blanks are ignored, but grouping, currency and
  // percent signs are refused instead of being guessed at. A nonzero value too small for six
  // bytes, such as 1e-40, is refused and not rounded to zero, while a true zero is accepted
  // whatever its exponent, as in 0e999.
  const Case cases[] = {
      {"", 0.0},
      {"  ", 0.0},
      {" 12.5 ", 12.5},
      {"+7", 7.0},
      {"-0", 0.0},
      {"1.", 1.0},
      {".25", 0.25},
      {"1.5e3", 1500.0},
      {"2E-2", RoundToReal6(0.02)},
      {"1.2", RoundToReal6(1.2)},
      {"1,200", std::nullopt, "is not a number"},
      {"$5", std::nullopt, "is not a number"},
      {"5%", std::nullopt, "is not a number"},
      {"NaN", std::nullopt, "is not a number"},
      {"inf", std::nullopt, "is not a number"},
      {"0x10", std::nullopt, "is not a number"},
      {"1e", std::nullopt, "is not a number"},
      {".", std::nullopt, "is not a number"},
      {"--1", std::nullopt, "is not a number"},
      {"1 2", std::nullopt, "is not a number"},
      {"1.7014118346e38", RoundToReal6(1.7014118346e38)},
      {"1.7015e38", std::nullopt, "is outside the six-byte range"},
      {"-1e39", std::nullopt, "is outside the six-byte range"},
      {"1e999", std::nullopt, "is outside the six-byte range"},
      {"2.94e-39", RoundToReal6(2.94e-39)},
      {"1e-40", std::nullopt, "is outside the six-byte range"},
      {"-1e-999", std::nullopt, "is outside the six-byte range"},
      {"0e999", 0.0},
      {"0.000e-999", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberCell got = ReadNumberCell(c.text);
    // The comparison is exact, so a wanted value that six bytes cannot hold exactly, such as 1.2,
    // goes through RoundToReal6 in the table; 12.5 needs no rounding.
    EXPECT_EQ(got.Value, c.want);
    EXPECT_EQ(got.Problem, c.problem);
  }
}

TEST(RecordImportTest, TakesACsvAsASpreadsheetSavesIt) {
  // Has a byte order mark, columns in another order, a quoted header cell, an empty line and a
  // last row of bare commas. The last two are skipped without a problem, though a row with other
  // content and no file name would be refused.
  const std::string csv =
      "\xEF\xBB\xBF"
      "ticker,file,stock_price,name,\"dividend\"\r\n"
      "ACME,acme.kv,50,\"Acme, \"\"Widgets\"\"\",2\r\n"
      "\r\n"
      "\"B\",\"beta\",\" 1.5 \",\" Two \",\r\n"
      ",,,,\r\n";
  const CheckedRows checked = ReadImport("sheet.csv", csv);
  EXPECT_EQ(Names(checked), "");
  ASSERT_EQ(checked.Rows.size(), 2u);
  const ImportedRow& acme = checked.Rows[0];
  EXPECT_EQ(acme.BaseName, "acme");
  EXPECT_EQ(acme.Line, 2);
  EXPECT_EQ(acme.Record.CompanyName.View(), "Acme, \"Widgets\"");
  EXPECT_EQ(acme.Record.TickerSymbol.View(), "ACME");
  EXPECT_EQ(acme.Record.StockPrice, 50);
  EXPECT_EQ(acme.Record.Dividend, 2);
  EXPECT_EQ(acme.Record.DataDate.View(), "");        // a missing column: the untouched field
  EXPECT_EQ(acme.Record.NetIncome, 0);
  EXPECT_EQ(acme.Record.PreferredStockObligation, 1);
  const ImportedRow& beta = checked.Rows[1];
  // The skipped empty line still counts: header 1, acme 2, empty 3, beta 4.
  EXPECT_EQ(beta.Line, 4);
  EXPECT_EQ(beta.Record.CompanyName.View(), " Two ");  // blanks belong to a text
  EXPECT_EQ(beta.Record.StockPrice, 1.5);
  EXPECT_EQ(beta.Record.Dividend, 0);  // an empty cell
}

// Every kind of bad cell and row, with the line it is on; a bad input gives
// no rows at all.
TEST(RecordImportTest, NamesEachProblemWithItsLineAndColumn) {
  const std::string header = "file,name,ticker,total_assets\n";
  struct Case {
    const char* name;
    std::string input;
    const char* problems;  // all of them, one a line
  };
  const Case cases[] = {
      {"unknown column", "file,colour\nA,red\n", "in:1: colour: not a column of a record"},
      {"column twice", "file,name,name\n", "in:1: name: column given twice"},
      {"no file column", "name\nAcme\n", "in:1: file: column missing"},
      {"empty input", "", "in: holds nothing to import"},
      {"name too long", header + "A,Acme Widgets International,,\n",
       "in:2: name: \"Acme Widgets International\" is longer than 25 characters"},
      {"ticker too long", header + "A,,TICKER,\n", "in:2: ticker: \"TICKER\" is longer than 5 characters"},
      {"character not in the code page", header + "A,\xE6\x97\xA5,,\n",
       "in:2: name: \"\xE6\x97\xA5\" holds a character the code page lacks"},
      {"control character", header + "A,\"a\x01\",,\n", "in:2: name: \"a?\" holds a character the code page lacks"},
      {"invalid UTF-8", header + "A,\xC3(,,\n", "in:2: name: \"?(\" is not valid UTF-8"},
      {"thousands separator", header + "A,,,\"1,200\"\n", "in:2: total_assets: \"1,200\" is not a number"},
      {"out of range", header + "A,,,1e39\n", "in:2: total_assets: \"1e39\" is outside the six-byte range"},
      {"empty file name", header + ",Acme,,\n", "in:2: file: is empty"},
      {"only an extension", header + ".KV,Acme,,\n", "in:2: file: is empty"},
      {"file name too long", header + "ABCDEFGHI,,,\n", "in:2: file: \"ABCDEFGHI\" is longer than 8 characters"},
      {"slash in file name", header + "a/b,,,\n", "in:2: file: \"a/b\" holds a character a file name cannot have"},
      {"non-ASCII file name", header + "\xC3\xA9,,,\n",
       "in:2: file: \"\xC3\xA9\" holds a character a file name cannot have"},
      {"same file twice", header + "acme,,,\nB,,,\nACME.kv,,,\n", "in:4: file: \"ACME.kv\" is also on line 2"},
      {"line break in a text", header + "A,\"two\r\nlines\",,\nB,,,x\n",
       "in:2: name: \"two??lines\" holds a character the code page lacks\n"
       "in:4: total_assets: \"x\" is not a number"},
      {"every bad cell of a row", header + "A/,,TICKER,x\n",
       "in:2: file: \"A/\" holds a character a file name cannot have\n"
       "in:2: ticker: \"TICKER\" is longer than 5 characters\n"
       "in:2: total_assets: \"x\" is not a number"},
      {"too few cells", header + "A,Acme\n", "in:2: 2 cells where the header has 4"},
      {"quote inside a cell", header + "A,Ac\"me,,\n", "in:2: name: a quote out of place, or a quoted cell that does not end"},
      {"quote that never ends", header + "A,\"Acme,,\n", "in:2: name: a quote out of place, or a quoted cell that does not end"},
      {"huge cell", header + "A,\"" + std::string(MaxCellBytes + 1, 'x') + "\",,\n",
       "in:2: name: a cell longer than 4096 bytes"},
      {"too many cells", "file" + std::string(100, ',') + "\n", "in:1: more than 64 cells"},
      {"json: not objects", "[\n1\n]", "in:2: a single value where the array's next object belongs"},
      {"json: nested value", "[{\"file\": \"A\",\n \"name\": [\"x\"]}]",
       "in:2: name: a list where a number or text belongs"},
      {"json: unknown key", "[{\"file\": \"A\", \"colour\": 1}]", "in:1: colour: not a column of a record"},
      {"json: key twice", "[{\"file\": \"A\", \"file\": \"B\"}]", "in:1: file: given twice"},
      {"json: no file", "[{\"name\": \"Acme\"},\n{\"file\": null}]", "in:1: file: missing\nin:2: file: is empty"},
      {"json: number for a text", "[{\"file\": \"A\", \"ticker\": 12}]", "in:1: ticker: \"12\" is a number, not a text"},
      {"json: true for a number", "[{\"file\": \"A\", \"dividend\": true}]", "in:1: dividend: true is not a number"},
      {"json: text that is no number", "[{\"file\": \"A\", \"dividend\": \"1,5\"}]",
       "in:1: dividend: \"1,5\" is not a number"},
      {"json: out of range", "[{\"file\": \"A\",\n\"dividend\": -2e38}]",
       "in:2: dividend: \"-2e38\" is outside the six-byte range"},
      {"json: broken", "[{\"file\": \"A\"},\n{\"file\" \"B\"}]", "in:2: not valid JSON here"},
      {"json: text after the array", "[]\nx", "in:2: not valid JSON here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckedRows checked = ReadImport("in", c.input);
    EXPECT_FALSE(checked.Ok());
    EXPECT_TRUE(checked.Rows.empty());
    // The table leaves out the final newline that Names adds after the last problem.
    EXPECT_EQ(Names(checked), c.problems + std::string("\n"));
    // Holds while a case has no more problems than the list keeps; past that the count runs ahead
    // of the list.
    EXPECT_EQ(checked.ProblemCount, checked.Problems.size());
  }
}

TEST(RecordImportTest, ListsTheFirstTwentyProblemsAndCountsTheRest) {
  std::string csv = "file,dividend\n";
  for (int i = 0; i < 25; ++i) csv += "F" + std::to_string(i) + ",x\n";
  const CheckedRows checked = ReadImport("in", csv);
  EXPECT_EQ(checked.ProblemCount, 25u);
  ASSERT_EQ(checked.Problems.size(), 20u);
  EXPECT_EQ(checked.Problems.back(), "in:21: dividend: \"x\" is not a number");
}

// A hostile input is refused at a cap instead of growing without end.
TEST(RecordImportTest, StopsAtTheCapsOfSizeAndRows) {
  // Blanks without end: the size cap, never a hang.
  bool first = true;
  const CheckedRows endless = ReadImport("in", [&first](std::span<char> buffer) -> std::optional<std::size_t> {
    std::fill(buffer.begin(), buffer.end(), ' ');
    // The bracket opens a JSON array once, and the blanks after it are legal whitespace, so no
    // syntax error can end the reading before the size cap does.
    if (std::exchange(first, false)) buffer[0] = '[';
    return buffer.size();
  });
  EXPECT_EQ(Names(endless), "in: larger than 64 MiB\n");

  std::string json = "[";
  for (std::size_t i = 0; i <= MaxImportRows; ++i) json += "{\"file\":\"F" + std::to_string(i) + "\"},\n";
  EXPECT_EQ(Names(ReadImport("in", json)), "in:100001: more than 100000 rows\n");

  // An empty optional from the source means that reading failed, as opposed to a count of bytes
  // delivered.
  const CheckedRows unreadable = ReadImport("in", [](std::span<char>) -> std::optional<std::size_t> { return {}; });
  EXPECT_EQ(Names(unreadable), "in: cannot be read\n");
}
