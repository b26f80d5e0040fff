// Commands run in-process on streams of the test's own: what goes to the
// output and to the error stream, in which order, and the exit code.

#include "cli/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

struct Ran {
  int exit = -1;
  std::string out, err;
  std::string both;  // out and err as they came, err's lines marked
};

// Runs args as the command line asks, on streams that keep what they are
// given; outError is what every write to the output fails with (0: none).
Ran RunInProcess(const std::vector<std::string>& args, std::size_t columns = 0, bool utf8 = true, int outError = 0) {
  Ran ran;
  CommandStreams io(
      [&](std::string_view text) {
        if (outError != 0) return outError;
        ran.out += text;
        ran.both += text;
        return 0;
      },
      [&](std::string_view text) {
        ran.err += text;
        ran.both += "! " + std::string(text);
        return 0;
      },
      columns, utf8);
  ran.exit = RunCommand(ParseCommandLine(args), io);
  return ran;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace

TEST(CommandsTest, ACommandWritesToTheStreamsItIsGivenAndReturnsItsExitCode) {
  TempDir dir;
  WriteBytes("ACME.KV", Encoded({WorkedRecord()}));
  WriteBytes("BAD.KV", Bytes(140, 'x'));
  const std::string tryHelp = "Try 'kestrova --help' for more information.\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> outLines;  // the first lines of the output
    std::string err;
  };
  const Case cases[] = {
      {"csv report",
       {"--report", "--format=csv", "acme"},
       0,
       {"file,name,ticker,date,current_price,price_to_earnings,current_dividend,price_to_sales,dividend_yield_pct,"
        "price_to_dividend,earnings_yield_pct,price_to_book_value,earnings_per_share,dividend_payout_ratio_pct,"
        "book_value_per_share,sales_per_share,profit_margin_pct,return_on_investments_pct,current_ratio,"
        "return_on_equity_pct,quick_ratio,avg_collection_period,fixed_asset_turnover,total_asset_turnover,"
        "market_value_millions,reinvestment_rate_pct,inventory_turnover,times_interest_earned,"
        "debt_to_total_assets_pct,debt_to_equity_pct,revenue_growth_pct,net_income_growth_pct,eps_growth_pct,"
        "graham_number,f_score_6\r",
        "acme,Acme Widgets,ACME,12/31/89,50,20,2,2.5,4,25,5,5,2.5,80,10,20,12.5,6.25,2,25,1.33333333333,54,1.25,0.5,"
        "0.0005,5,5,5,37.5,150,,,,23.7170824513,\r"},
       ""},
      {"a file that cannot be read", {"--history", "bad"}, 1, {}, "kestrova: bad: damaged\n"},
      {"a missing file",
       {"--export", "nope"},
       1,
       {"file,name,ticker,date,stock_price,dividend,shares_outstanding,"
        "gross_income,net_income,total_assets,current_assets,"
        "current_liabilities,stockholder_equity,fixed_assets,"
        "accounts_receivable,inventory,total_debt,"
        "income_before_interest_and_taxes,interest_expense,"
        "preferred_stock_obligation\r"},
       "kestrova: nope: not found\n"},
      {"a wrong command line",
       {"--report", "--format=xml"},
       2,
       {},
       "kestrova: invalid format 'xml' (use text, csv, json or table)\n" + tryHelp},
      {"a screen that cannot be read",
       {"--report", "--where=(pe < 15", "acme"},
       2,
       {},
       "kestrova: --where column 1: '(' is never closed\n" + tryHelp},
      {"the version", {"--version"}, 0, {"kestrova " KESTROVA_VERSION}, ""},
      {"a table narrower than its columns, in a locale without UTF-8",
       {"--report", "--format=table", "--columns=file,name,current_price,price_to_earnings,debt_to_equity_pct", "acme"},
       0,
       {"File  Name        Price    P/E", "acme  Acme Widg~  50.00  20.00"},
       "kestrova: the terminal's 30 columns leave out debt_to_equity_pct (a pipe or a file gets them all)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool narrow = c.args.size() > 2 && c.args[1] == "--format=table";
    const Ran ran = RunInProcess(c.args, narrow ? 30 : 0, /*utf8=*/!narrow);
    EXPECT_EQ(ran.exit, c.exit);
    const std::vector<std::string> lines = Lines(ran.out);
    ASSERT_GE(lines.size(), c.outLines.size()) << ran.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(c.outLines.size())), c.outLines);
    EXPECT_EQ(ran.err, c.err);
  }
}

// A message stands where it happened: the output held before it goes first.
TEST(CommandsTest, AMessageComesAfterTheOutputBeforeIt) {
  TempDir dir;
  WriteBytes("ACME.KV", Encoded({WorkedRecord()}));
  const Ran ran = RunInProcess({"--report", "--format=csv", "acme", "nope", "acme"});
  EXPECT_EQ(ran.exit, 1);
  const std::vector<std::string> lines = Lines(ran.both);
  ASSERT_EQ(lines.size(), 4u) << ran.both;
  EXPECT_TRUE(lines[1].starts_with("acme,")) << lines[1];
  EXPECT_EQ(lines[2], "! kestrova: nope: not found");
  EXPECT_TRUE(lines[3].starts_with("acme,")) << lines[3];
}

// A reader that went away ends the run quietly; any other failed write is
// told once, and either way the run fails and writes nothing more.
TEST(CommandsTest, AFailedWriteStopsTheRunAndIsToldUnlessTheReaderWentAway) {
  TempDir dir;
  WriteBytes("ACME.KV", Encoded({WorkedRecord()}));
  const struct {
    int error;
    const char* err;
  } cases[] = {
      {EPIPE, ""},
      {ENOSPC, "kestrova: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--report", "acme", "nope"},
                                                 {"--help"},
                                                 {"--history", "--chart=net_income", "acme"}}) {
      SCOPED_TRACE(args.front());
      const Ran ran = RunInProcess(args, 0, true, c.error);
      EXPECT_EQ(ran.exit, 1);
      EXPECT_EQ(ran.out, "");
      // The report's missing file is told after the write failed.
      const std::string more = args.size() == 3 && args[2] == "nope" ? "kestrova: nope: not found\n" : "";
      EXPECT_EQ(ran.err, c.err + more);
    }
  }
}

// --import writes what --export wrote, each file under its name, byte for byte.
TEST(CommandsTest, AnImportInProcessRestoresWhatAnExportWrote) {
  TempDir dir;
  CompanyRecord later = WorkedRecord();
  later.DataDate = "12/31/90";
  later.NetIncome = 30;
  const Bytes stored = Encoded({WorkedRecord(), later});
  WriteBytes("ACME.KV", stored);
  const Ran exported = RunInProcess({"--export"});
  ASSERT_EQ(exported.exit, 0) << exported.err;
  std::ofstream("backup.csv") << exported.out;
  ASSERT_EQ(std::remove("ACME.KV"), 0);

  const Ran imported = RunInProcess({"--import", "backup.csv"});
  EXPECT_EQ(imported.exit, 0);
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(ReadBytes("ACME.KV"), stored);

  const Ran again = RunInProcess({"--import", "backup.csv"});
  EXPECT_EQ(again.exit, 1);
  EXPECT_EQ(again.err,
            "kestrova: backup.csv:2: file: ACME.KV exists (--replace replaces it, --add adds to its periods)\n"
            "kestrova: nothing was imported\n");
}

// --where keeps the companies whose latest period passes, in every format of
// the report and in the export, which then writes every period of each.
TEST(CommandsTest, WhereKeepsOnlyTheCompaniesThatPass) {
  TempDir dir;
  CompanyRecord cheap = WorkedRecord();  // P/E 20, current ratio 2
  cheap.StockPrice = 25;                 // P/E 10
  CompanyRecord loss = WorkedRecord();
  loss.NetIncome = -25;  // P/E -20: no meaning, never under 15
  CompanyRecord grown = cheap;
  grown.DataDate = "12/31/90";
  grown.GrossIncome = 250;
  WriteBytes("ACME.KV", Encoded({WorkedRecord()}));
  WriteBytes("CHEAP.KV", Encoded({cheap}));
  WriteBytes("LOSS.KV", Encoded({loss}));
  WriteBytes("GROWN.KV", Encoded({cheap, grown}));
  // The files in the order the output names them, once a row or a block.
  const auto named = [](const std::string& out) {
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const char* file : {"ACME.KV", "CHEAP.KV", "LOSS.KV", "GROWN.KV"})
      for (std::size_t at = out.find(file); at != std::string::npos; at = out.find(file, at + 1))
        found.emplace_back(at, file);
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (const auto& [at, file] : found) files.push_back(file);
    return files;
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{"--report", "--where=pe < 15"}, {"CHEAP.KV", "GROWN.KV"}},
      {{"--report", "--format=csv", "--where=pe < 15"}, {"CHEAP.KV", "GROWN.KV"}},
      {{"--report", "--format=json", "--where=pe < 15"}, {"CHEAP.KV", "GROWN.KV"}},
      {{"--report", "--format=table", "--where=P/E<15 and not current > 2", "--sort=-file"}, {"GROWN.KV", "CHEAP.KV"}},
      {{"--report", "--format=csv", "--where=revenue_growth_pct > 20"}, {"GROWN.KV"}},
      {{"--export", "--where=sales_growth > 20"}, {"GROWN.KV", "GROWN.KV"}},
      {{"--report", "--format=csv", "--where=pe > 1000"}, {}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const Ran ran = RunInProcess(c.args);
    EXPECT_EQ(ran.exit, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(named(ran.out), c.want) << ran.out;
  }
}
