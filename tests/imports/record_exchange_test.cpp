/*
 * Checks that records survive an export and a new import, and that the import judges foreign input
 * cell by cell. The round trip builds records in memory, writes them through RecordWriter as CSV
 * or JSON, reads the text back with ReadImport and compares encoded bytes. Other tests pin the
 * exact export text and feed hand-written sheets to ReadImport. Its result carries the rows and
 * the problems together, so a test looks at the problems before it trusts the rows.
 */
#include "record/record_exchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "imports/record_import.h"
#include "problem_lines.h"
#include "record/exported_text.h"
#include "record/periods.h"
#include "record/real6.h"
#include "support/worked_example.h"

namespace {

// A record with the name it is exported under. The name is kept apart because two entries may
// share one, as the periods of ACME.KV do.
struct Stored {
  std::string file;
  CompanyRecord record;
};

// Runs a whole export in memory. The writer gets the records in the order of the list, which the
// round trip relies on when it compares row by row.
std::string Exported(const std::vector<Stored>& files, OutputFormat format) {
  std::ostringstream out;
  RecordWriter writer(out, format);
  for (const Stored& s : files) writer.Add(s.file, s.record);
  // Must come before the text is taken, so that what ends the output is in it; with no records
  // JSON must still read "[]".
  writer.Finish();
  return out.str();
}

// The periods a round trip must give back byte for byte, under the names
// --export writes: the files' own.
std::vector<Stored> Fixtures() {
  CompanyRecord earlier = WorkedRecord();
  earlier.DataDate = "12/31/88";
  // Three rows must stay three: two periods under one name, then a name that differs in letter
  // case alone, with a record nobody filled in.
  std::vector<Stored> files = {{"ACME.KV", earlier}, {"ACME.KV", WorkedRecord()}, {"acme.kv", CompanyRecord{}}};
  CompanyRecord extremes;
  extremes.CompanyName = "Extremes";
  extremes.StockPrice = Real6Max;
  extremes.Dividend = -Real6Max;
  extremes.SharesOutstanding = Real6Min;
  extremes.GrossIncome = -Real6Min;
  // Values such as -0.001 or 1/3 have no finite binary form. Rounding them first gives the record
  // a value six bytes hold, so that a difference after the round trip comes from the text between.
  extremes.NetIncome = RoundToReal6(-0.001);
  extremes.TotalAssets = RoundToReal6(3.7e-30);
  extremes.CurrentAssets = RoundToReal6(1.0 / 3);
  extremes.CurrentLiabilities = RoundToReal6(123456789012.5);
  extremes.StockholderEquity = RoundToReal6(-98765.4321);
  // A row without this column is imported with 1, so a zero lost on the way would come back as 1
  // and be noticed.
  extremes.PreferredStockObligation = 0;
  files.push_back({"LONGNAME9.KV", extremes});
  CompanyRecord texts;
  // The comma and the quotes need CSV quoting. The CR and LF are codes of the stored text: the
  // import refuses a raw line break in a name, so the round trip holds only if the export writes
  // them as glyphs.
  texts.CompanyName = "Smith, \"Jones\"\r\nand Co";
  texts.TickerSymbol = "a,\"b";
  // Eight bytes, the most the date field takes, and no date at all: such a text must come back as
  // it was, neither refused nor rewritten.
  texts.DataDate = std::string("\x82\x1B\x7F\xFF\x01 \xB0\x9B");
  files.push_back({"Texts.kv", texts});
  // Every code a text can hold, 25 at a time: each has a glyph of its own.
  for (int from = 1; from < 256; from += 25) {
    CompanyRecord codes;
    std::string name;
    // 25 codes fill the longest name the import accepts. The last round starts at 251 and stops at
    // 255, which leaves five codes in C251.kv.
    for (int c = from; c < from + 25 && c < 256; ++c) name += char(c);
    codes.CompanyName = name;
    files.push_back({"C" + std::to_string(from) + ".kv", codes});
  }
  return files;
}

}  // namespace

// Takes the same records through both formats. The file names must come back in their own letter
// case, since they already have an extension.
TEST(RecordExchangeTest, CsvAndJsonGiveBackEveryByteOfTheRecords) {
  const std::vector<Stored> files = Fixtures();
  for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Json}) {
    SCOPED_TRACE(format == OutputFormat::Csv ? "csv" : "json");
    const CheckedRows checked = ReadImport("backup", Exported(files, format));
    EXPECT_EQ(Lines(checked), "");
    // Stops the test on a wrong count, as the loop below indexes both lists by the same i.
    ASSERT_EQ(checked.Rows.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i].file);
      EXPECT_EQ(checked.Rows[i].Name, files[i].file);
      // Comparing the encoded records covers each stored byte at once, so a field added to the
      // encoding is checked without a change here.
      EXPECT_EQ(EncodeRecord(checked.Rows[i].Record), EncodeRecord(files[i].record));
    }
  }
}

// Pins the text itself, which the round trip cannot do: a change made alike in writer and reader
// would pass there. The columns, their order, the CRLF line ends and whole numbers without a point
// are fixed here, and a path given as the name is written unchanged.
TEST(RecordExchangeTest, ExportWritesTheStoredRecordWhole) {
  const std::string csv = Exported({{"data/ACME.KV", WorkedRecord()}}, OutputFormat::Csv);
  EXPECT_EQ(csv,
            "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,total_assets,"
            "current_assets,current_liabilities,stockholder_equity,fixed_assets,accounts_receivable,inventory,"
            "total_debt,income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\r\n"
            "data/ACME.KV,Acme Widgets,ACME,12/31/89,50,2,10,200,25,400,120,60,100,160,30,40,150,50,10,1\r\n");
  const std::string json = Exported({{"ACME", WorkedRecord()}}, OutputFormat::Json);
  // Only the start and the end are compared, enough to fix the indentation, the order of the first
  // members and the closing of the array.
  EXPECT_TRUE(
      json.starts_with("[\n  {\n    \"file\": \"ACME\",\n    \"name\": \"Acme Widgets\",\n"
                       "    \"ticker\": \"ACME\",\n    \"date\": \"12/31/89\",\n    \"stock_price\": 50,\n"))
      << json;
  EXPECT_TRUE(json.ends_with(",\n    \"preferred_stock_obligation\": 1\n  }\n]\n")) << json;
  EXPECT_EQ(Exported({}, OutputFormat::Json), "[]\n");
}

TEST(RecordImportTest, TakesACsvAsSpreadsheetsSaveIt) {
  const std::string csv =
      "\xEF\xBB\xBF"
      "ticker,file,stock_price,name,\"dividend\"\r\n"
      "ACME,acme.kv,50,\"Acme, \"\"Widgets\"\"\",2\r\n"
      "\r\n"
      "\"B\",\"beta\",\" 1.5 \",\" Two \",\r\n"
      ",,,,\r\n";
  const CheckedRows checked = ReadImport("sheet.csv", csv);
  EXPECT_EQ(Lines(checked), "");
  ASSERT_EQ(checked.Rows.size(), 2u);
  const ImportedRow& acme = checked.Rows[0];
  EXPECT_EQ(acme.Name, "acme.kv");
  EXPECT_EQ(acme.Line, 2);
  EXPECT_EQ(acme.Record.CompanyName.View(), "Acme, \"Widgets\"");
  EXPECT_EQ(acme.Record.TickerSymbol.View(), "ACME");
  EXPECT_EQ(acme.Record.StockPrice, 50);
  EXPECT_EQ(acme.Record.Dividend, 2);
  EXPECT_EQ(acme.Record.DataDate.View(), "");  // a missing column: the untouched field
  EXPECT_EQ(acme.Record.NetIncome, 0);
  EXPECT_EQ(acme.Record.PreferredStockObligation, 1);
  const ImportedRow& beta = checked.Rows[1];
  EXPECT_EQ(beta.Name, "BETA.KV");  // a name without its extension is saved as a save names it
  // The blank line before it gives no row but still counts, so a problem would point at the line
  // an editor shows.
  EXPECT_EQ(beta.Line, 4);
  EXPECT_EQ(beta.Record.CompanyName.View(), " Two ");  // blanks belong to a text
  // The cell is " 1.5 " in quotes: blanks around a number are dropped, unlike those of the name
  // above.
  EXPECT_EQ(beta.Record.StockPrice, 1.5);
  EXPECT_EQ(beta.Record.Dividend, 0);  // an empty cell

  // Set to other conventions: semicolons, headers as people write them,
  // long dates, empty columns at the end.
  const std::string european =
      " File ;Name;Stock Price;total-assets;Date;;\r\n"
      "acme;\"Acme; Inc\";12.5;1000;12/31/2023;;\r\n"
      "beta;Beta;1;2; 2024-01-05;\r\n";
  // The semicolon in the header makes it the separator, yet the quoted "Acme; Inc" stays one cell.
  // The two nameless columns at the end pass because their cells are empty; a filled one is
  // refused, as "a cell under no name" shows below.
  const CheckedRows fixed = ReadImport("sheet.csv", european);
  EXPECT_EQ(Lines(fixed), "");
  ASSERT_EQ(fixed.Rows.size(), 2u);
  EXPECT_EQ(fixed.Rows[0].Record.CompanyName.View(), "Acme; Inc");
  EXPECT_EQ(fixed.Rows[0].Record.StockPrice, 12.5);
  EXPECT_EQ(fixed.Rows[0].Record.TotalAssets, 1000);
  EXPECT_EQ(fixed.Rows[0].Record.DataDate.View(), "12/31/23");  // the form the date field holds
  // The cell has a blank before the date and the year first; both are gone from the stored form.
  EXPECT_EQ(fixed.Rows[1].Record.DataDate.View(), "1/5/24");
}

// Every kind of bad cell, row and header, with the line it is on, and the
// same problem in the same words in CSV and JSON.
TEST(RecordImportTest, NamesEachProblemWithItsLineAndColumn) {
  const std::string header = "file,name,ticker,total_assets\n";
  const std::string keys = "not a column of a record (kestrova --help lists them)";
  const std::string range = "is larger than 1.7E38, the largest number a data file holds";
  // The same words are expected from CSV and JSON cells alike, so a change of wording has to be
  // made for both.
  const std::string comma =
      "is not a number: write decimals with a point and thousands in groups of three, as in 1,234.5";
  struct Case {
    const char* name;
    std::string input;
    // Compared whole and in order, so a case also fails on a problem too many. The line break
    // after the last one is left out here.
    std::string problems;  // all of them, one a line
  };
  const Case cases[] = {
      {"unknown column", "file,colour\nA,red\n", "in:1: colour: " + keys},
      {"a column nearly named", "file,Totl Assets\n",
       "in:1: Totl Assets: not a column of a record (did you mean total_assets? kestrova --help lists them)"},
      {"column twice", "file,name,Name\n", "in:1: Name: given twice"},
      {"no file column", "name\nAcme\n", "in:1: file: column missing"},
      {"a header cell without a name", "file,,name\n", "in:1: column 2 of the header has no name"},
      {"a cell under no name", "file,name,\nA,Acme,x\n", "in:2: \"x\" is in column 3, which the header does not name"},
      {"empty input", "", "in: holds nothing to import"},
      {"name too long", header + "A,Acme Widgets International,,\n",
       "in:2: name: \"Acme Widgets International\" is longer than 25 characters"},
      {"ticker too long", header + "A,,TICKER,\n", "in:2: ticker: \"TICKER\" is longer than 5 characters"},
      {"long text that is no date", "file,date\nA,Fiscal 2023\n",
       "in:2: date: \"Fiscal 2023\" is longer than 8 characters"},
      {"long date of a year M/D/YY lacks", "file,date\nA,12/31/1950\n",
       "in:2: date: \"12/31/1950\" is longer than 8 characters, and as M/D/YY it would read as another year "
       "(M/D/YY holds 1969 to 2068)"},
      {"character not in the code page", header + "A,\xE6\x97\xA5,,\n",
       "in:2: name: \"\xE6\x97\xA5\" holds a character the code page lacks"},
      {"control character", header + "A,\"a\x01\",,\n", "in:2: name: \"a?\" holds a character the code page lacks"},
      {"invalid UTF-8", header + "A,\xC3(,,\n", "in:2: name: \"?(\" is not valid UTF-8"},
      {"thousands separator out of place", header + "A,,,\"1,2000\"\n", "in:2: total_assets: \"1,2000\" " + comma},
      {"decimal comma", "file;total_assets\nA;1,5\n", "in:2: total_assets: \"1,5\" " + comma},
      {"out of range", header + "A,,,1e39\n", "in:2: total_assets: \"1e39\" " + range},
      {"a long cell is quoted short", header + "A,,," + std::string(50, '7') + "x\n",
       "in:2: total_assets: \"" + std::string(40, '7') + "...\" is not a number"},
      {"empty file name", header + ",Acme,,\n", "in:2: file: is empty"},
      {"only an extension", header + ".KV,Acme,,\n", "in:2: file: is empty"},
      {"file name too long", header + std::string(253, 'F') + ",,,\n",
       "in:2: file: \"" + std::string(40, 'F') + "...\" is longer than 255 bytes, the most a file name may have"},
      {"slash in file name", header + "a/b,,,\n", "in:2: file: \"a/b\" holds a character a file name cannot have"},
      {"control character in file name", header + "\"a\x1B\",,,\n",
       "in:2: file: \"a?\" holds a character a file name cannot have"},
      {"invalid UTF-8 file name", header + "caf\xE9,,,\n", "in:2: file: \"caf?\" is not valid UTF-8"},
      {"file name like an option", header + "-rf.KV,,,\n",
       "in:2: file: \"-rf.KV\" begins with '-', which a command line takes for an option"},
      {"hidden file name", header + "..KV,,,\n",
       "in:2: file: \"..KV\" begins with '.', which hides a file from the listings"},
      {"line break in a text", header + "A,\"two\r\nlines\",,\nB,,,x\n",
       "in:2: name: \"two??lines\" holds a character the code page lacks\n"
       "in:4: total_assets: \"x\" is not a number"},
      {"every bad cell of a row", header + "A/,,TICKER,x\n",
       "in:2: file: \"A/\" holds a character a file name cannot have\n"
       "in:2: ticker: \"TICKER\" is longer than 5 characters\n"
       "in:2: total_assets: \"x\" is not a number"},
      {"too few cells", header + "A,Acme\n", "in:2: 2 cells where the header has 4"},
      {"quote inside a cell", header + "A,Ac\"me,,\n",
       "in:2: name: a quote out of place, or a quoted cell that does not end"},
      {"quote that never ends", header + "A,\"Acme,,\n",
       "in:2: name: a quote out of place, or a quoted cell that does not end"},
      {"huge cell", header + "A,\"" + std::string(MaxCellBytes + 1, 'x') + "\",,\n",
       "in:2: name: a cell longer than 4096 bytes"},
      {"too many cells", "file" + std::string(100, ',') + "\n", "in:1: more than 64 cells"},
      {"json: not objects", "[\n1\n]", "in:2: a single value where the array's next object belongs"},
      {"json: nested value", "[{\"file\": \"A\",\n \"name\": [\"x\"]}]",
       "in:2: name: a list where a number or text belongs"},
      {"json: unknown key", "[{\"file\": \"A\", \"colour\": 1}]", "in:1: colour: " + keys},
      {"json: a key nearly named", "[{\"file\": \"A\", \"Stock-Prise\": 1}]",
       "in:1: Stock-Prise: not a column of a record (did you mean stock_price? kestrova --help lists them)"},
      {"json: a long key is quoted short", "[{\"file\": \"A\", \"" + std::string(100, 'k') + "\": 1}]",
       "in:1: " + std::string(40, 'k') + "...: " + keys},
      {"json: key twice", "[{\"file\": \"A\", \"FILE\": \"B\"}]", "in:1: FILE: given twice"},
      {"json: no file", "[{\"name\": \"Acme\"},\n{\"file\": null}]", "in:1: file: missing\nin:2: file: is empty"},
      {"json: number for a text", "[{\"file\": \"A\", \"ticker\": 12}]",
       "in:1: ticker: \"12\" is a number, not a text"},
      {"json: true for a number", "[{\"file\": \"A\", \"dividend\": true}]", "in:1: dividend: true is not a number"},
      {"json: decimal comma", "[{\"file\": \"A\", \"dividend\": \"1,5\"}]", "in:1: dividend: \"1,5\" " + comma},
      {"json: out of range", "[{\"file\": \"A\",\n\"dividend\": 1e39}]", "in:2: dividend: \"1e39\" " + range},
      {"json: beyond any double", "[{\"file\": \"A\",\n\"dividend\": 1e400}]", "in:2: dividend: \"1e400\" " + range},
      {"json: lines ended by CR alone", "[{\"file\": \"A\"},\r{\"file\": \"B\",\r\"dividend\": \"x\"}]",
       "in:3: dividend: \"x\" is not a number"},
      {"json: huge value", "[{\"file\": \"A\",\n\"name\": \"" + std::string(MaxCellBytes + 1, 'x') + "\"}]",
       "in:2: name: a cell longer than 4096 bytes"},
      {"json: huge number", "[{\"file\": \"A\", \"dividend\": " + std::string(MaxCellBytes + 1, '1') + "}]",
       "in:1: dividend: a cell longer than 4096 bytes"},
      {"json: huge key", "[{\"file\": \"A\",\n\"" + std::string(MaxCellBytes + 1, 'k') + "\": 1}]",
       "in:2: a key longer than 4096 bytes"},
      {"json: broken", "[{\"file\": \"A\"},\n{\"file\" \"B\"}]", "in:2: not valid JSON here"},
      {"json: text after the array", "[]\nx", "in:2: not valid JSON here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckedRows checked = ReadImport("in", c.input);
    EXPECT_FALSE(checked.Ok());
    EXPECT_EQ(Lines(checked), c.problems + "\n");
    // Holds as long as each problem counted is also listed, which these short inputs must give.
    EXPECT_EQ(checked.ProblemCount, checked.Problems.size());
  }
}

// What a row gives is what --add may change of a period it corrects: a
// column present and a cell not empty; in JSON a member present and not null
// or empty. The date names the period and so is not among them.
TEST(RecordImportTest, ARowGivesTheColumnsItHasAndTheCellsThatAreNotEmpty) {
  // Figures are named by their index, as Given is a set of field numbers; NameField and
  // TickerField number the two texts in the same set.
  const std::size_t price = FigureIndex(&CompanyRecord::StockPrice);
  const std::size_t dividend = FigureIndex(&CompanyRecord::Dividend);
  const std::size_t shares = FigureIndex(&CompanyRecord::SharesOutstanding);
  struct Case {
    const char* name;
    std::string input;
    // The order does not matter, since each entry just sets its own bit.
    std::vector<std::size_t> given;
  };
  // The rows have a file and a date too, yet neither is expected. A name of two blanks counts as
  // empty here, though blanks around a name are kept, while a 0 typed into a cell counts as given.
  const Case cases[] = {
      {"csv: a column missing", "file,date,stock_price\nA,1/1/90,5\n", {price}},
      {"csv: an empty cell and one of blanks", "file,date,stock_price,dividend,name\nA,1/1/90,5,,  \n", {price}},
      {"csv: a zero is a value",
       "file,date,stock_price,dividend,ticker\nA,1/1/90,0,0,T\n",
       {price, dividend, TickerField}},
      {"json: a member missing, null or empty",
       "[{\"file\": \"A\", \"date\": \"1/1/90\", \"stock_price\": 5, \"dividend\": null, \"shares_outstanding\": "
       "\"\", \"name\": \"Acme\"}]",
       {price, NameField}},
      {"json: a number as a string", "[{\"file\": \"A\", \"shares_outstanding\": \"7\"}]", {shares}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckedRows checked = ReadImport("in", c.input);
    // A refused row would make the set below meaningless, so the problems are shown and the case
    // ends.
    ASSERT_TRUE(checked.Ok()) << Lines(checked);
    ASSERT_EQ(checked.Rows.size(), 1u);
    RecordFields want;
    for (const std::size_t field : c.given) want.set(field);
    // Compares the whole set, so a field wrongly marked as given fails just as a missing one does.
    EXPECT_EQ(checked.Rows[0].Given, want);
  }
}
