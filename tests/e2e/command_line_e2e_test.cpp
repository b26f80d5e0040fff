// The real binary's command line, run without a terminal (and, for the
// table's width, on one): what it writes on
// standard output and standard error, its exit codes, and how it ends when
// the reader of its output goes away.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "record/company_record.h"
#include "record/record_exchange.h"
#include "run_kestrova.h"
#include "support/report_readers.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"
#include "tmux_session.h"

namespace {

// A data file of the periods given, oldest first.
void Store(const std::string& name, const std::vector<CompanyRecord>& periods) {
  // Opening truncates, so storing under a name again replaces the file.
  std::ofstream out(name, std::ios::binary);
  for (const CompanyRecord& period : periods) {
    // The records lie one after the other with no header between them, which is how PeriodsOf
    // reads them back.
    const RecordBytes bytes = EncodeRecord(period);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

// The vector's type is spelled out so that the call goes to the overload above and not back to
// this one.
void Store(const std::string& name, const CompanyRecord& record) { Store(name, std::vector<CompanyRecord>{record}); }

// The worked example's five years, under a name that would clear a terminal.
std::vector<CompanyRecord> FiveYears() {
  std::vector<CompanyRecord> periods = WorkedYears();
  for (CompanyRecord& period : periods) period.CompanyName = "Acme\x1b[2J";
  return periods;
}

bool HasControlBytes(std::string_view text) {
  // The cast matters: where char is signed, the bytes of a UTF-8 glyph such as ← are negative and
  // would count as below 0x20. Line ends pass because the outputs use \n and, in CSV, \r\n.
  return std::any_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) < 0x20 && c != '\n' && c != '\r'; });
}

// The bytes of a data file of these periods.
std::string Periods(const std::vector<CompanyRecord>& records) {
  // The same layout as Store writes, kept in memory to be compared with Contents.
  std::string bytes;
  for (const CompanyRecord& record : records) {
    const RecordBytes one = EncodeRecord(record);
    bytes.append(reinterpret_cast<const char*>(one.data()), one.size());
  }
  return bytes;
}

// The names in the current directory, sorted.
std::vector<std::string> Listing() {
  std::vector<std::string> names;
  // The iterator's order is unspecified, hence the sort. It goes by byte, so capitals come first:
  // ACME.KV, LONGNAME9.KV, acme.kv.
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(CommandLineE2eTest, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const Finished help = RunKestrova({"--help"});
  EXPECT_TRUE(help.Exited(0));
  EXPECT_EQ(help.out.substr(0, 16), "Usage: kestrova\n");
  for (const char* usage :
       {"--report [--format=FORMAT] [--columns=KEY,...] [--sort=[-]KEY]\n                [--where=EXPR] [FILE...]\n",
        "--export [--format=csv|json] [--where=EXPR] [FILE...]\n", "--import [--replace|--add] FILE\n",
        "--history [--format=text|csv|json] [--figures=KEY,...]\n                [--chart=KEY] FILE\n",
        "--import-facts --ticker=T [--price=P | --prices=FILE]\n"
        "                [--ttm] [--replace | --add] [--explain] FILE\n",
        "--import-facts --tickers=FILE [--prices=FILE] [--ttm]\n"
        "                [--replace | --add] [--jobs=N] [--explain --ticker=T]\n"
        "                SOURCE...\n"}) {
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  }
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(help.err, "");
  // An import's unknown column sends the user here for the list of them.
  for (const RecordColumn& column : RecordColumns)
    EXPECT_NE(help.out.find(std::string(column.Key) + (column.Key == "preferred_stock_obligation" ? "." : ",")),
              std::string::npos)
        << column.Key;

  const Finished version = RunKestrova({"--version"});
  EXPECT_TRUE(version.Exited(0));
  EXPECT_EQ(version.out, "kestrova 2.50A\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLineE2eTest, AWrongCommandLineIsNamedOnStandardErrorWithExitCodeTwo) {
  // The directory stays empty: ACME, a.csv and b.csv do not exist, yet only the command line's
  // problem may be told and nothing about files not found.
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{"--bogus"}, "kestrova: unrecognized option '--bogus'\n"},
      {{"--import", "--replace", "--add", "a.csv"}, "kestrova: --replace and --add cannot go together\n"},
      {{"--report", "--format"}, "kestrova: option '--format' requires an argument\n"},
      {{"--report", "--format=xml", "ACME"}, "kestrova: invalid format 'xml' (use text, csv, json or table)\n"},
      {{"--import", "a.csv", "b.csv"}, "kestrova: --import takes one FILE (- for standard input)\n"},
      {{"ACME"}, "kestrova: unexpected argument 'ACME'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const Finished run = RunKestrova(c.args);
    EXPECT_TRUE(run.Exited(2)) << run.status;
    EXPECT_EQ(run.out, "");
    // Standard error is compared whole: one problem line, then the hint that comes with exit code
    // 2 and not with exit code 1.
    EXPECT_EQ(run.err, std::string(c.problem) + "Try 'kestrova --help' for more information.\n");
  }
}

// A missing and a damaged file are named on standard error, in the order
// given, and the good files around them are still reported.
TEST(CommandLineE2eTest, FailedFilesAreNamedAndTheOthersStillReported) {
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  // A record of nothing but defaults is still a good file, so it has to be reported and not taken
  // for a damaged one.
  Store("ZERO.KV", CompanyRecord{});
  std::ofstream("BAD.KV") << std::string(140, 'x');
  // The spellings differ from the names on disk on purpose: acme and bad.kv have to find ACME.KV
  // and BAD.KV, and both the messages and the reports repeat a name as it was typed.
  const std::vector<std::string> files = {"acme", "nosuch", "bad.kv", "ZERO.KV"};
  const char* const wantErr = "kestrova: nosuch: not found\nkestrova: bad.kv: damaged\n";

  struct Case {
    const char* format;
    // Gives back the files an output reports, in their order, so that one expectation serves the
    // three formats.
    std::function<std::vector<std::string>(const std::string&)> reportedFiles;
  };
  const Case cases[] = {
      {"csv",
       [](const std::string& out) {
         std::vector<std::string> reported;
         // Row 0 is the header, so the files start at row 1, each in the first cell of its row.
         const std::optional<CsvRows> rows = ReadCsv(out);
         EXPECT_TRUE(rows.has_value());
         if (rows)
           for (std::size_t i = 1; i < rows->size(); ++i) reported.push_back((*rows)[i].at(0));
         return reported;
       }},
      {"json",
       [](const std::string& out) {
         std::vector<std::string> reported;
         const std::optional<JsonValue> json = JsonReader::Read(out);
         EXPECT_TRUE(json.has_value());
         if (json)
           for (const JsonValue& object : json->Items) reported.push_back(object.Member("file")->Text);
         return reported;
       }},
      {"text",
       [](const std::string& out) {
         // Blocks of 18 lines, each beginning with its file, a blank line between them.
         std::vector<std::string> lines, reported;
         std::istringstream in(out);
         for (std::string line; std::getline(in, line);) lines.push_back(line);
         // n files give 19n - 1 lines, because the last block has no blank line after it. Here 18
         // + 1 + 18 = 37, and 37 % 19 is 18; a missing separator or a blank line at the end
         // changes the remainder.
         EXPECT_EQ(lines.size() % 19, 18u);
         for (std::size_t i = 0; i < lines.size(); i += 19) reported.push_back(lines[i]);
         return reported;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> args = {"--report", std::string("--format=") + c.format};
    args.insert(args.end(), files.begin(), files.end());
    const Finished run = RunKestrova(args);
    // Two good files do not make up for two failed ones: the exit code is 1 although the report
    // itself is written.
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.err, wantErr);
    EXPECT_EQ(c.reportedFiles(run.out), (std::vector<std::string>{"acme", "ZERO.KV"}));
  }

  // The counterpart: with good files alone the exit code is 0, which ties the 1 above to the
  // failed names and not to the letter case or the left out extension.
  const Finished good = RunKestrova({"--report", "ACME", "zero"});
  EXPECT_TRUE(good.Exited(0)) << good.status;
  EXPECT_EQ(good.err, "");
}

// Like any filter: `kestrova --report *.KV | head -1` ends without a word,
// whether the broken pipe is a signal or, when that is ignored, an error.
TEST(CommandLineE2eTest, AClosedPipeEndsTheReportQuietly) {
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  std::vector<std::string> args = {"--report", "--format=csv"};
  args.insert(args.end(), 5000, "ACME");  // far more than a pipe holds
  for (bool ignoreSigpipe : {false, true}) {
    SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE as inherited by default");
    RunOptions options;
    // The parent takes what its first read brings and closes the pipe, while most of the 5000 rows
    // are still to be written.
    options.stopReadingAfter = 1;
    options.ignoreSigpipe = ignoreSigpipe;
    const Finished run = RunKestrova(args, options);
    EXPECT_EQ(run.err, "");
    if (ignoreSigpipe) {
      // With the signal ignored the write fails with EPIPE, and the program has to end by itself:
      // exit code 1, but no write error told as for a full device.
      EXPECT_TRUE(run.Exited(1)) << run.status;
    } else {
      // The signal itself must end the program; a handler that exits with a code of its own would
      // not pass.
      EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGPIPE) << run.status;
    }
  }
}

TEST(CommandLineE2eTest, AFailedWriteIsToldAndFails) {
  // On Linux each write to this device fails with ENOSPC, which stands in for a full disk; a
  // system without it skips the test.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  Store("ACME.KV", WorkedRecord());
  RunOptions options;
  options.stdoutFile = "/dev/full";
  // The help is short enough to stay in a buffer until the end, so its failure may come only with
  // the last flush. The program has to check that as well as the writes before it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--report", "ACME"}, {"--help"}}) {
    SCOPED_TRACE(args.front());
    const Finished run = RunKestrova(args, options);
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.err, "kestrova: write error: No space left on device\n");
  }
}

// A backup and its restore into an empty directory give the same bytes, in
// either format: every period of every file, under its own name, ACME.KV
// and acme.kv apart. What cannot be restored faithfully is named instead.
TEST(CommandLineE2eTest, ExportThenImportGivesByteIdenticalFiles) {
  TempDir backup;
  CompanyRecord extremes;
  extremes.CompanyName = "Smith, \"Q\"\r\n\x82\x1B\xFF";
  extremes.TickerSymbol = "a,b";
  extremes.StockPrice = 0x1.fffffffffep126;
  extremes.Dividend = -0x1p-128;
  extremes.NetIncome = -1234.5;
  CompanyRecord earlier = WorkedRecord(), undated = WorkedRecord();
  earlier.DataDate = "12/31/88";
  undated.DataDate = "FY90";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"ACME.KV", Periods({earlier, WorkedRecord(), undated})},
      {"acme.kv", Periods({extremes})},
      {"LONGNAME9.KV", Periods({WorkedRecord(), earlier})},  // kept in its own order
  };
  for (const auto& [name, bytes] : files) std::ofstream(name, std::ios::binary) << bytes;
  std::ofstream("BAD.KV") << "short";
  std::ofstream("caf\xE9.KV", std::ios::binary) << Periods({extremes});
  std::vector<CompanyRecord> many(1001, WorkedRecord());
  std::ofstream("MANY.KV", std::ios::binary) << Periods(many);

  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const std::string saved = backup.Path() + "/companies." + format;
    std::ofstream(saved).flush();
    RunOptions toFile;
    toFile.stdoutFile = saved;
    const Finished exported = RunKestrova({"--export", std::string("--format=") + format, "ACME.KV", "nosuch", "bad",
                                           "acme.kv", "caf\xE9.KV", "many", "LONGNAME9.KV"},
                                          toFile);
    EXPECT_TRUE(exported.Exited(1)) << exported.status;
    EXPECT_EQ(exported.err,
              "kestrova: nosuch: not found\n"
              "kestrova: bad: damaged: 5 bytes: 0 whole periods and 5 bytes more\n"
              "kestrova: caf?.KV: not exported: its name is not valid UTF-8\n"
              "kestrova: MANY.KV: not exported: it holds 1001 periods, more than the 1000 an import restores\n");

    TempDir restore;
    const Finished imported = RunKestrova({"--import", saved});
    EXPECT_TRUE(imported.Exited(0)) << imported.status << imported.err;
    EXPECT_EQ(imported.err, "");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"ACME.KV", "LONGNAME9.KV", "acme.kv"}));
    for (const auto& [name, bytes] : files) EXPECT_EQ(Contents(name), bytes) << name;
  }
}

// Any problem, or a file that exists without --replace, leaves the directory
// exactly as it was, and every problem is told in the one run; --replace
// replaces only the files the rows name.
TEST(CommandLineE2eTest, ImportIsAllOrNothingAndReplacesOnlyWhenTold) {
  TempDir dir;
  CompanyRecord old;
  old.CompanyName = "Old";
  Store("ACME.KV", old);
  Store("OTHER.KV", old);
  std::ofstream("bad.csv") << "file,name,dividend\nNEW,New,1\nACME,Acme,\"1,5\"\nX/Y,,\nOTHER.KV,,\n";
  std::ofstream("good.csv") << "file,name,dividend\nNEW,New,1\nacme.kv,Acme,2\n";
  const std::vector<std::string> before = Listing();

  const Finished bad = RunKestrova({"--import", "bad.csv"});
  EXPECT_TRUE(bad.Exited(1));
  EXPECT_EQ(bad.err,
            "kestrova: bad.csv:3: dividend: \"1,5\" is not a number: write decimals with a point and thousands in "
            "groups of three, as in 1,234.5\n"
            "kestrova: bad.csv:4: file: \"X/Y\" holds a character a file name cannot have\n"
            "kestrova: bad.csv:3: file: ACME.KV exists (--replace replaces it, --add adds to its periods)\n"
            "kestrova: bad.csv:5: file: OTHER.KV exists (--replace replaces it, --add adds to its periods)\n"
            "kestrova: nothing was imported\n");
  EXPECT_EQ(Listing(), before);

  const Finished exists = RunKestrova({"--import", "good.csv"});
  EXPECT_TRUE(exists.Exited(1));
  EXPECT_EQ(exists.err,
            "kestrova: good.csv:3: file: ACME.KV exists (--replace replaces it, --add adds to its periods)\n"
            "kestrova: nothing was imported\n");
  EXPECT_EQ(Listing(), before);

  RunOptions fromStdin;
  fromStdin.stdinFile = "good.csv";
  const Finished replaced = RunKestrova({"--import", "--replace", "-"}, fromStdin);
  EXPECT_TRUE(replaced.Exited(0)) << replaced.err;
  EXPECT_EQ(replaced.out + replaced.err, "");
  std::vector<std::string> after = before;
  after.push_back("NEW.KV");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Listing(), after);
  const Finished report = RunKestrova({"--export", "ACME", "OTHER", "NEW"});
  EXPECT_NE(report.out.find("\r\nACME.KV,Acme,,,0,2,"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\r\nOTHER.KV,Old,,,0,0,"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\r\nNEW.KV,New,,,0,1,"), std::string::npos) << report.out;

  const Finished missing = RunKestrova({"--import", "nosuch.csv"});
  EXPECT_TRUE(missing.Exited(1));
  EXPECT_EQ(missing.err, "kestrova: nosuch.csv: No such file or directory\n");
}

// This year's figures for every company: each row goes to its file by the
// save rule, a new file where there is none; one wrong row and no file
// changes at all.
TEST(CommandLineE2eTest, ImportAddPutsEachRowInItsFileByTheSaveRule) {
  TempDir dir;
  const auto dated = [](const char* date, double price) {
    CompanyRecord record = WorkedRecord();
    record.DataDate = date;
    record.StockPrice = price;
    return record;
  };
  std::ofstream("ACME.KV", std::ios::binary) << Periods({dated("12/31/22", 1), dated("12/31/23", 2)});
  std::ofstream("BETA.KV", std::ios::binary) << Periods({dated("12/31/23", 5)});
  const std::string header =
      "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,net_income,"
      "total_assets,current_assets,current_liabilities,stockholder_equity,fixed_assets,"
      "accounts_receivable,inventory,total_debt,income_before_interest_and_taxes,"
      "interest_expense,preferred_stock_obligation\n";
  const auto row = [](const char* file, const char* date, const char* price) {
    return std::string(file) + ",Acme Widgets,ACME," + date + "," + price +
           ",2,10,200,25,400,120,60,100,160,30,40,150,"
           "50,10,1\n";
  };

  std::ofstream("wrong.csv") << header << row("ACME", "12/31/2021", "0.5") << row("NEW", "1/1/24", "x")
                             << row("BETA", "12/31/23", "6") << row("beta.kv", "2023-12-31", "7");
  const Finished wrong = RunKestrova({"--import", "--add", "wrong.csv"});
  EXPECT_TRUE(wrong.Exited(1));
  EXPECT_EQ(wrong.err,
            "kestrova: wrong.csv:3: stock_price: \"x\" is not a number\n"
            "kestrova: wrong.csv:5: date: \"2023-12-31\" is the period of line 4 again, for the same file\n"
            "kestrova: nothing was imported\n");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"ACME.KV", "BETA.KV", "wrong.csv"}));
  EXPECT_EQ(Contents("ACME.KV"), Periods({dated("12/31/22", 1), dated("12/31/23", 2)}));
  EXPECT_EQ(Contents("BETA.KV"), Periods({dated("12/31/23", 5)}));

  std::ofstream("year.csv") << header << row("ACME", "12/31/2021", "0.5") << row("acme.kv", "2023-12-31", "3")
                            << row("NEW", "1/1/24", "9") << row("beta", "12/31/24", "6");
  const Finished added = RunKestrova({"--import", "--add", "year.csv"});
  EXPECT_TRUE(added.Exited(0)) << added.err;
  // The periods changed in files that held some; a new file's are all new.
  EXPECT_EQ(added.err,
            "kestrova: ACME.KV: 12/31/21: added\n"
            "kestrova: ACME.KV: 12/31/23: corrected\n"
            "kestrova: BETA.KV: 12/31/24: added\n");
  // Before the others, in place of the period of the same day, after the last.
  EXPECT_EQ(Contents("ACME.KV"), Periods({dated("12/31/21", 0.5), dated("12/31/22", 1), dated("12/31/23", 3)}));
  EXPECT_EQ(Contents("BETA.KV"), Periods({dated("12/31/23", 5), dated("12/31/24", 6)}));
  EXPECT_EQ(Contents("NEW.KV"), Periods({dated("1/1/24", 9)}));
}

// A FILE that exists as typed is that file; the letter case is ignored only
// for one that does not.
TEST(CommandLineE2eTest, AFileNamedAsItExistsWinsOverAnyOtherLetterCase) {
  TempDir dir;
  CompanyRecord upper = WorkedRecord(), lower = WorkedRecord();
  upper.CompanyName = "Upper";
  lower.CompanyName = "Lower";
  Store("ACME.KV", upper);
  // Needs a file system that tells letter case apart; on another one this would overwrite ACME.KV.
  Store("acme.kv", lower);
  struct Case {
    const char* file;
    const char* company;
  };
  // Neither acme nor Acme.Kv exists as typed, and both files would match once case is ignored;
  // ACME.KV is the one taken.
  for (const Case& c : {Case{"./acme.kv", "Lower"}, Case{"acme.kv", "Lower"}, Case{"ACME.KV", "Upper"},
                        Case{"acme", "Upper"}, Case{"Acme.Kv", "Upper"}}) {
    SCOPED_TRACE(c.file);
    const Finished run = RunKestrova({"--report", "--format=csv", c.file});
    EXPECT_TRUE(run.Exited(0)) << run.err;
    // The file cell repeats what was typed, so only the company name tells which of the two files
    // was read.
    EXPECT_NE(run.out.find(std::string("\r\n") + c.file + "," + c.company + ","), std::string::npos) << run.out;
  }
}

// With no FILE the commands take every data file of the directory, as File
// Directory lists them and in its order; an empty directory is no failure.
TEST(CommandLineE2eTest, NoFileMeansEveryDataFileInFileDirectoryOrder) {
  TempDir dir;
  for (const char* name : {"b.kv", "C.KV", "a.kv", "LONGNAME9.KV", ".HIDDEN.KV"}) {
    CompanyRecord record = WorkedRecord();
    record.CompanyName = name;
    Store(name, record);
  }
  ASSERT_EQ(::mkdir("DIR.KV", 0755), 0);
  std::ofstream("notes.txt") << "not a data file";
  const std::vector<std::string> every = {"a.kv", "b.kv", "C.KV"};

  const Finished csv = RunKestrova({"--report", "--format=csv"});
  EXPECT_TRUE(csv.Exited(0)) << csv.err;
  const std::optional<CsvRows> rows = ReadCsv(csv.out);
  ASSERT_TRUE(rows.has_value());
  std::vector<std::string> reported;
  for (std::size_t i = 1; i < rows->size(); ++i) reported.push_back((*rows)[i].at(0));
  EXPECT_EQ(reported, every);

  const Finished exported = RunKestrova({"--export", "--format=json"});
  EXPECT_TRUE(exported.Exited(0)) << exported.err;
  const std::optional<JsonValue> json = JsonReader::Read(exported.out);
  ASSERT_TRUE(json.has_value());
  std::vector<std::string> names;
  for (const JsonValue& object : json->Items) names.push_back(object.Member("name")->Text);
  EXPECT_EQ(names, every);

  const Finished table = RunKestrova({"--report", "--format=table", "--columns=file,name"});
  EXPECT_TRUE(table.Exited(0)) << table.err;
  EXPECT_EQ(table.out, "File  Name\na.kv  a.kv\nb.kv  b.kv\nC.KV  C.KV\n");

  TempDir empty;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string exportHeader =
      "file,name,ticker,date,stock_price,dividend,shares_outstanding,gross_income,"
      "net_income,total_assets,current_assets,current_liabilities,stockholder_equity,"
      "fixed_assets,accounts_receivable,inventory,total_debt,"
      "income_before_interest_and_taxes,interest_expense,preferred_stock_obligation\r\n";
  for (const Case& c : {Case{{"--export"}, exportHeader}, Case{{"--export", "--format=json"}, "[]\n"},
                        Case{{"--report", "--format=json"}, "[]\n"}, Case{{"--report"}, ""}}) {
    SCOPED_TRACE(c.args.back());
    const Finished run = RunKestrova(c.args);
    EXPECT_TRUE(run.Exited(0)) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// A run of the binary whose standard input is a pipe fed size bytes: before,
// then filler up to size, then after, for as long as it reads. Standard
// output goes to /dev/null.
struct PipedRun {
  int status = -1;
  std::string err;
  long maxRssKiB = 0;
};
PipedRun RunWithPipedInput(const std::vector<std::string>& args, const std::string& before, char filler,
                           std::size_t size, const std::string& after) {
  PipedRun run;
  int input[2], errors[2];
  if (::pipe(input) != 0 || ::pipe(errors) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  const auto previous = ::signal(SIGPIPE, SIG_IGN);  // a reader that has seen enough closes the pipe
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    for (int fd : {input[0], input[1], errors[0], errors[1], null}) ::close(fd);
    ::signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv = {const_cast<char*>(KESTROVA_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* env[] = {nullptr};
    ::execve(KESTROVA_BINARY, argv.data(), env);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(errors[1]);
  const std::string fill(64 * 1024, filler);
  std::size_t left = size - before.size() - after.size();
  bool reading = ::write(input[1], before.data(), before.size()) == ssize_t(before.size());
  while (reading && left > 0) {
    const std::size_t chunk = std::min(left, fill.size());
    reading = ::write(input[1], fill.data(), chunk) == ssize_t(chunk);
    left -= chunk;
  }
  if (reading) (void)!::write(input[1], after.data(), after.size());
  ::close(input[1]);
  char buffer[4096];
  for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, std::size_t(got));
  ::close(errors[0]);
  rusage usage{};
  EXPECT_EQ(::wait4(pid, &run.status, 0, &usage), pid);
  run.maxRssKiB = usage.ru_maxrss;
  ::signal(SIGPIPE, previous);
  return run;
}

// What an input costs in memory at most, whatever it holds. AddressSanitizer's
// shadow memory and quarantine add a few MiB of their own; an input read whole
// would still pass either bound many times over.
constexpr long InputBoundKiB = (UnderAddressSanitizer ? 32 : 16) * 1024;

// The imports' memory does not grow with what an input holds: each of these
// inputs, fed through a pipe, costs the program a few MiB at most: the
// record import's of 64 MiB, past its caps, and the facts import's of a
// gigabyte of blanks between tokens, which are only counted.
TEST(CommandLineE2eTest, HostileJsonCostsBoundedMemory) {
  constexpr std::size_t Records = std::size_t(64) << 20, Facts = std::size_t(1) << 30;  // the most each may hold
  const std::vector<std::string> records = {"--import", "-"}, facts = {"--import-facts", "--ticker=X", "-"};
  struct Case {
    const char* name;
    const std::vector<std::string>& args;
    std::size_t size;
    std::string before;
    char filler;
    std::string after;
    std::string told;
  };
  const std::string refused = "\nkestrova: nothing was imported\n";
  const Case cases[] = {
      {"a number", records, Records, "[{\"file\": \"A\", \"dividend\": ", '1', "}]",
       "(standard input):1: dividend: a cell longer than 4096 bytes" + refused},
      {"a key", records, Records, "[{\"", 'k', "\": 1}]", "(standard input):1: a key longer than 4096 bytes" + refused},
      {"a string", records, Records, "[{\"file\": \"A\", \"name\": \"", 'x', "\"}]",
       "(standard input):1: name: a cell longer than 4096 bytes" + refused},
      {"blank lines", records, Records, "[", '\n', "", "(standard input):1: not valid JSON here" + refused},
      {"facts: spaces before a value", facts, Facts, "{\"cik\": 1, \"facts\": ", ' ', "{}}",
       "(standard input): no us-gaap facts\n"},
      {"facts: blank lines inside a fact", facts, Facts,
       "{\"cik\": 1, \"facts\": {\"us-gaap\": {\"NetIncomeLoss\": {\"units\": {\"USD\": [{\"end\": \"2020-12-31\",",
       '\n', "\"val\": 1}]}}}}}",
       "(standard input): no fiscal year: no annual report in it gives a year's net income\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PipedRun run = RunWithPipedInput(c.args, c.before, c.filler, c.size, c.after);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_EQ(run.err, "kestrova: " + c.told);
    EXPECT_LE(run.maxRssKiB, InputBoundKiB);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{});
}

// To a pipe the table is whole, however many columns; sorted descending,
// a company whose figure divides by zero comes last.
TEST(CommandLineE2eTest, TheSortedTableGoesWholeToAPipe) {
  TempDir dir;
  // At a price of 50 the ratio is 50 / 2 = 25 for ACME and 50 / 4 = 12.5 for BIG; NODIV has a
  // dividend of 0 and so no ratio.
  CompanyRecord noDividend = WorkedRecord(), bigDividend = WorkedRecord();
  noDividend.Dividend = 0;
  bigDividend.Dividend = 4;
  Store("ACME.KV", WorkedRecord());
  Store("NODIV.KV", noDividend);
  Store("BIG.KV", bigDividend);
  // The files are given in an order that is not the sorted one, so rows left as typed would fail.
  // The minus sign before the key asks for descending order.
  const Finished table = RunKestrova({"--report", "--format=table", "--sort=-price_to_dividend",
                                      "--columns=file,price_to_dividend,name,ticker,date,current_price,"
                                      "current_dividend,price_to_sales,earnings_per_share,book_value_per_share",
                                      "big", "NODIV", "ACME"});
  EXPECT_TRUE(table.Exited(0)) << table.err;
  EXPECT_EQ(table.err, "");
  // A figure that cannot be computed shows as a dash. The file column repeats the name as typed,
  // hence big in lower case.
  EXPECT_EQ(table.out,
            "File     P/D  Name          Ticker  Date      Price  Dividend   P/S   EPS  BV/Sh\n"
            "ACME   25.00  Acme Widgets  ACME    12/31/89  50.00      2.00  2.50  2.50  10.00\n"
            "big    12.50  Acme Widgets  ACME    12/31/89  50.00      4.00  2.50  2.50  10.00\n"
            "NODIV      -  Acme Widgets  ACME    12/31/89  50.00      0.00  2.50  2.50  10.00\n");
}

// On a terminal the table keeps to its width: the name is cut first, with an
// ellipsis where the locale is UTF-8 and ~ where it is not, then columns go
// from the right, but not the one sorted by; what went is told on stderr.
TEST(CommandLineE2eTest, OnANarrowTerminalTheTableCutsTheNameAndKeepsTheSortColumn) {
  struct Case {
    const char* locale;
    const char* cutName;
  };
  // Both cut names take 12 columns, eleven letters and blanks plus one mark, though the ellipsis
  // is three bytes long; the width has to be counted in characters.
  const Case cases[] = {{"LC_ALL=C.UTF-8", "Acme Widget…"}, {"LC_ALL=C", "Acme Widget~"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TempDir dir;
    CompanyRecord record = WorkedRecord();
    record.CompanyName = "Acme Widgets and Gadgets";
    Store("ACME.KV", record);
    TmuxSession session({.WorkDir = dir.Path(), .Term = "tmux-256color", .Env = {}});
    // 40 columns are too few for the standard columns, so both the name and some of the figures
    // have to give way.
    ASSERT_TRUE(session.Resize(40, 25));
    // clear removes the typed command from the screen, and env sets the locale for this one
    // command and not for the shell.
    ASSERT_TRUE(session.Run("clear; env " + std::string(c.locale) + " " + ShellQuote(KESTROVA_BINARY) +
                            " --report --format=table --sort=debt_to_equity_pct ACME"));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), 0);
    // The first words have to match what the terminal really has, so the width told is the one set
    // by Resize above.
    EXPECT_EQ(session.Stderr(),
              "kestrova: the terminal's 40 columns leave out dividend_yield_pct, price_to_book_value, "
              "return_on_equity_pct, current_ratio (a pipe or a file gets them all)\n");
    const PaneScreen screen = session.Capture();
    // The row fills the terminal exactly: columns of 4, 12, 5, 5 and 6 with four gaps of 2 make
    // 40.
    EXPECT_TRUE(screen.Contains("File  Name          Price    P/E    D/E%")) << screen.Dump();
    EXPECT_TRUE(screen.Contains(std::string("ACME  ") + c.cutName + "  50.00  20.00  150.00")) << screen.Dump();
  }
}

// Without a terminal the history is whole: the table in the locale's
// characters, csv and json a row per period, oldest first, and the chart.
TEST(CommandLineE2eTest, HistoryShowsEveryPeriodInEachFormat) {
  TempDir dir;
  Store("ACME.KV", FiveYears());
  const std::vector<std::string> table = {"--history", "--figures=current_price,price_to_earnings", "acme"};
  const std::string rows =
      "                   12/31/19  12/31/20  12/31/21  12/31/22  12/31/23   change          CAGR  trend\n"
      "Current Price         10.00     20.00     30.00     40.00     50.00  +25.00%       +49.53%  ";
  struct Case {
    const char* locale;
    std::string want;
  };
  const Case cases[] = {
      {"", rows + " :=+#\nPrice to Earnings    -10.00         -     12.00         -     20.00        -  +29.12% (2y)   "
                  "?+?#\n"},
      {"LC_ALL=C.UTF-8", rows + "▁▃▅▆█\nPrice to Earnings    -10.00         -     12.00         -     20.00        -  "
                                "+29.12% (2y)  ▁-▆-█\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    RunOptions options;
    if (*c.locale != '\0') options.env = {c.locale};
    const Finished run = RunKestrova(table, options);
    EXPECT_TRUE(run.Exited(0)) << run.status;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.want);
  }

  const Finished csv = RunKestrova({"--history", "--format=csv", "--figures=price_to_earnings,net_income", "acme"});
  EXPECT_TRUE(csv.Exited(0)) << csv.err;
  EXPECT_FALSE(HasControlBytes(csv.out));
  const std::optional<CsvRows> csvRows = ReadCsv(csv.out);
  ASSERT_TRUE(csvRows && csvRows->size() == 6) << csv.out;
  EXPECT_EQ(csvRows->front(),
            (std::vector<std::string>{"file", "name", "ticker", "date", "price_to_earnings", "net_income"}));
  for (std::size_t i = 1; i < 6; ++i) {
    const std::vector<std::string>& row = (*csvRows)[i];
    EXPECT_EQ(row.at(0), "acme");  // as typed
    EXPECT_EQ(row.at(1), "Acme←[2J");
    EXPECT_EQ(row.at(3), FiveYears()[i - 1].DataDate.View());
  }

  // Every figure of the report unless told otherwise, each period's against
  // the one before it: net income -10, 0, 25, 0, 25.
  const Finished json = RunKestrova({"--history", "--format=json", "ACME.KV"});
  EXPECT_TRUE(json.Exited(0)) << json.err;
  EXPECT_FALSE(HasControlBytes(json.out));
  const std::optional<JsonValue> objects = JsonReader::Read(json.out);
  ASSERT_TRUE(objects.has_value()) << json.out;
  ASSERT_EQ(objects->Items.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const JsonValue& period = objects->Items[i];
    EXPECT_EQ(period.Keys.size(), 4u + 26u + 5u);
    EXPECT_EQ(period.Member("date")->Text, FiveYears()[i].DataDate.View());
    const char* const growth[] = {nullptr, "100", nullptr, "-100", nullptr};
    const JsonValue* netIncomeGrowth = period.Member("net_income_growth_pct");
    ASSERT_NE(netIncomeGrowth, nullptr);
    EXPECT_EQ(netIncomeGrowth->Type, growth[i] != nullptr ? JsonValue::Kind::Number : JsonValue::Kind::Null);
    if (growth[i] != nullptr) {
      EXPECT_EQ(netIncomeGrowth->Text, growth[i]);
    }
    EXPECT_EQ(period.Member("current_price")->Text, std::to_string(10 * (i + 1)));
  }

  const Finished chart = RunKestrova({"--history", "--chart=price_to_earnings", "acme"});
  EXPECT_TRUE(chart.Exited(0)) << chart.err;
  std::vector<std::string> lines;
  std::istringstream in(chart.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u) << chart.out;
  EXPECT_EQ(lines[0], "Price to Earnings");
  EXPECT_EQ(lines[1].substr(0, 18), "12/31/19  -10.00 #");
  EXPECT_EQ(lines[1].back(), '|');
  EXPECT_EQ(lines[5].size(), 80u);  // the width of a terminal: a pipe has none
  EXPECT_EQ(lines[5].substr(74), " 20.00");
}

// A date of control bytes and the largest figures a file holds reach the
// terminal as glyphs and digits, in the table and the chart alike.
TEST(CommandLineE2eTest, HistoryOfHostilePeriodsSendsNoControlByte) {
  TempDir dir;
  CompanyRecord hostile = WorkedRecord(), largest = WorkedRecord();
  hostile.DataDate = "\x1b[2J\a\r";
  largest.StockPrice = largest.SharesOutstanding = 0x1.fffffffffep126;
  largest.NetIncome = -0x1p-128;
  Store("ODD.KV", std::vector<CompanyRecord>{hostile, largest});
  RunOptions utf8;
  utf8.env = {"LC_ALL=C.UTF-8"};
  for (const char* shown :
       {"--figures=current_price,market_value_millions,price_to_earnings", "--chart=current_price"}) {
    SCOPED_TRACE(shown);
    const Finished run = RunKestrova({"--history", shown, "odd"}, utf8);
    EXPECT_TRUE(run.Exited(0)) << run.status;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("←[2J•♪"), std::string::npos) << run.out;
    EXPECT_FALSE(HasControlBytes(run.out)) << run.out;
  }
}

TEST(CommandLineE2eTest, HistoryOfAFileThatCannotBeShownIsToldWithItsExitCode) {
  TempDir dir;
  Store("ACME.KV", FiveYears());
  std::ofstream("BAD.KV") << std::string(140, 'x');
  std::ofstream("EMPTY.KV").flush();
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* err;
  };
  const std::string tryHelp = "Try 'kestrova --help' for more information.\n";
  const Case cases[] = {
      {{"--history", "nosuch"}, 1, "kestrova: nosuch: not found\n"},
      {{"--history", "bad"}, 1, "kestrova: bad: damaged\n"},
      {{"--history", "empty.kv"}, 1, "kestrova: empty.kv: holds no periods\n"},
      {{"--history", "acme", "bad"}, 2, "kestrova: --history takes one FILE\n"},
      {{"--history", "--chart=net_income", "--format=csv", "acme"},
       2,
       "kestrova: --chart and --format cannot go together\n"},
      {{"--history", "--figures=colour", "acme"},
       2,
       "kestrova: unknown figure 'colour' in --figures (nearest: Collect; --help lists them all)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Finished run = RunKestrova(c.args);
    EXPECT_TRUE(run.Exited(c.exit)) << run.status;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.exit == 2 ? c.err + tryHelp : c.err);
  }
}

// On an 80-column terminal the oldest periods give way, and standard error says how many.
TEST(CommandLineE2eTest, HistoryOnANarrowTerminalKeepsTheLatestPeriods) {
  TempDir dir;
  Store("ACME.KV", FiveYears());
  TmuxSession session({.WorkDir = dir.Path(), .Env = {"LC_ALL=C.UTF-8"}});
  ASSERT_TRUE(session.Run(ShellQuote(KESTROVA_BINARY) + " --history --figures=current_price,price_to_earnings acme"));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(
      session.Stderr(),
      "kestrova: the terminal's 80 columns leave out the oldest 2 of 5 periods (a pipe or a file gets them all)\n");
  const PaneScreen screen = session.Capture();
  for (const char* row : {"                   12/31/21  12/31/22  12/31/23   change          CAGR  trend",
                          "Current Price         30.00     40.00     50.00  +25.00%       +49.53%  ▁▃▅▆█",
                          "Price to Earnings     12.00         -     20.00        -  +29.12% (2y)  ▁-▆-█"})
    EXPECT_TRUE(screen.Contains(row)) << row << screen.Dump();
}

namespace {

// The company facts files the import is tested on, cut from real filings,
// copied into the current directory.
void CopyFacts(const char* name) { std::filesystem::copy_file(std::string(KESTROVA_FACTS_DIR) + "/" + name, name); }

// A facts file of one fiscal year's net income.
std::string OneYearFacts(std::string_view start, std::string_view end, std::string_view form = "10-K") {
  // Net income is the only figure, and its -9 tells this year from the stored ones. The form and
  // the dates decide whether it counts as a fiscal year: a 10-K of twelve months does, a 10-Q of
  // three months does not.
  return "{\"cik\": 1640147, \"entityName\": \"SNOWFLAKE INC.\", \"facts\": {\"us-gaap\": {\"NetIncomeLoss\": "
         "{\"units\": {\"USD\": [{\"start\": \"" +
         std::string(start) + "\", \"end\": \"" + std::string(end) +
         "\", \"val\": -9, \"accn\": \"0001640147-26-000001\", \"form\": \"" + std::string(form) +
         "\", \"filed\": \"2026-03-20\"}]}}}}}";
}

}  // namespace

// A company's years from its facts file into the ticker's data file, told on
// standard error; a file that exists is replaced or added to only when asked.
TEST(CommandLineE2eTest, ImportFactsWritesTheTickersFileOfEveryYear) {
  TempDir dir;
  CopyFacts("snow_facts.json");
  // A download as a spreadsheet saves it, with a day whose close is null.
  std::ofstream("snow.csv") << "Date,Open,High,Low,Close,Adj Close,Volume\n"
                               "1/31/2025,1,1,1,181.58,181.58,9\n"
                               "2024-01-31,1,1,1,195.40,195.40,9\n"
                               "1/30/2023,null,null,null,null,null,null\n";
  const Finished run = RunKestrova({"--import-facts", "--ticker=snow", "--prices=snow.csv", "snow_facts.json"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "kestrova: snow.csv: 1 row without a close (empty or null) skipped\n"
            "kestrova: 1/31/19: 4 of 16 figures; none for stock_price, dividend, shares_outstanding, total_assets, "
            "current_assets, current_liabilities, fixed_assets, accounts_receivable, inventory, total_debt, "
            "interest_expense, preferred_stock_obligation\n"
            "kestrova: 1/31/20: 10 of 16 figures; none for stock_price, dividend, shares_outstanding, inventory, "
            "total_debt, interest_expense\n"
            "kestrova: 1/31/21: 11 of 16 figures; none for stock_price, dividend, inventory, total_debt, "
            "interest_expense\n"
            "kestrova: 1/31/22: 11 of 16 figures; none for stock_price, dividend, inventory, total_debt, "
            "interest_expense\n"
            "kestrova: 1/31/23: 12 of 16 figures; none for stock_price, dividend, inventory, total_debt\n"
            "kestrova: 1/31/24: 14 of 16 figures; none for dividend, inventory\n"
            "kestrova: 1/31/25: 14 of 16 figures; none for dividend, inventory\n"
            "kestrova: no stock price for 1/31/19, 1/31/20, 1/31/21, 1/31/22, 1/31/23: snow.csv has no close on or "
            "up to 10 days before their ends; these stay 0 for them: current_price, price_to_earnings, "
            "price_to_sales, dividend_yield_pct, price_to_dividend, earnings_yield_pct, price_to_book_value, "
            "market_value_millions\n"
            "kestrova: SNOW.KV: created with 7 periods\n");
  std::vector<CompanyRecord> periods = PeriodsOf("SNOW.KV");
  ASSERT_EQ(periods.size(), 7u);
  EXPECT_EQ(periods[0].DataDate.View(), "1/31/19");
  EXPECT_EQ(periods[6].DataDate.View(), "1/31/25");
  EXPECT_EQ(periods[6].CompanyName.View(), "SNOWFLAKE INC.");
  EXPECT_EQ(periods[6].TickerSymbol.View(), "SNOW");
  EXPECT_EQ(periods[6].NetIncome, -1285640000);
  EXPECT_EQ(periods[6].TotalDebt, 2271529000);
  EXPECT_NEAR(periods[6].StockPrice, 181.58, 1e-9);
  EXPECT_NEAR(periods[5].StockPrice, 195.4, 1e-9);
  EXPECT_EQ(periods[4].StockPrice, 0);
  const std::string written = Contents("SNOW.KV");

  const Finished again = RunKestrova({"--import-facts", "--ticker=SNOW", "snow_facts.json"});
  EXPECT_TRUE(again.Exited(1));
  EXPECT_EQ(again.err,
            "kestrova: snow_facts.json: file: SNOW.KV exists (--replace replaces it, --add adds to its periods)\n"
            "kestrova: nothing was imported\n");
  EXPECT_EQ(Contents("SNOW.KV"), written);

  const Finished replaced =
      RunKestrova({"--import-facts", "--ticker=SNOW", "--replace", "--price=150", "snow_facts.json"});
  EXPECT_TRUE(replaced.Exited(0)) << replaced.err;
  EXPECT_NE(replaced.err.find("kestrova: SNOW.KV: replaced by 7 periods\n"), std::string::npos) << replaced.err;
  EXPECT_NE(replaced.err.find("kestrova: no stock price for 1/31/19, 1/31/20, 1/31/21, 1/31/22, 1/31/23, 1/31/24: "
                              "--price gives the latest period's alone; these stay 0 for them: current_price, "),
            std::string::npos)
      << replaced.err;
  periods = PeriodsOf("SNOW.KV");
  ASSERT_EQ(periods.size(), 7u);
  EXPECT_EQ(periods[6].StockPrice, 150);
  EXPECT_EQ(periods[5].StockPrice, 0);

  // A new year goes after the others; the years there stay as they are.
  std::ofstream("next.json") << OneYearFacts("2025-02-01", "2026-01-31");
  const Finished added = RunKestrova({"--import-facts", "--ticker=SNOW", "--add", "next.json"});
  EXPECT_TRUE(added.Exited(0)) << added.err;
  EXPECT_NE(added.err.find("kestrova: SNOW.KV: 1/31/26: added\nkestrova: SNOW.KV: 1 period added\n"), std::string::npos)
      << added.err;
  const std::vector<CompanyRecord> more = PeriodsOf("SNOW.KV");
  ASSERT_EQ(more.size(), 8u);
  EXPECT_EQ(more[7].DataDate.View(), "1/31/26");
  EXPECT_EQ(more[7].NetIncome, -9);
  EXPECT_EQ(std::vector<CompanyRecord>(more.begin(), more.begin() + 7), periods);
}

// --ttm adds the trailing twelve months after the last fiscal year; a
// ticker longer than the record's five characters names the file whole.
TEST(CommandLineE2eTest, ImportFactsAddsTheTrailingYearUnderALongTicker) {
  TempDir dir;
  CopyFacts("snow_facts.json");
  const Finished run = RunKestrova({"--import-facts", "--ticker=snow-tt", "--ttm", "--price=170", "snow_facts.json"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_NE(run.err.find("kestrova: 4/30/25 (trailing twelve months): 14 of 16 figures; none for dividend, "
                         "inventory\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("kestrova: SNOW-TT.KV: created with 8 periods\n"), std::string::npos) << run.err;
  const std::vector<CompanyRecord> periods = PeriodsOf("SNOW-TT.KV");
  ASSERT_EQ(periods.size(), 8u);
  EXPECT_EQ(periods[7].DataDate.View(), "4/30/25");
  EXPECT_EQ(periods[7].TickerSymbol.View(), "SNOW-");
  EXPECT_EQ(periods[7].StockPrice, 170);  // --price prices the latest period: the trailing year
  EXPECT_EQ(periods[7].GrossIncome, 3626396000.0 + 1042074000 - 828709000);
  EXPECT_EQ(periods[6].StockPrice, 0);

  // A file without a quarter after its years gets none, and is told so.
  std::ofstream("year.json") << OneYearFacts("2025-02-01", "2026-01-31");
  const Finished none = RunKestrova({"--import-facts", "--ticker=ONE", "--ttm", "year.json"});
  EXPECT_TRUE(none.Exited(0)) << none.err;
  EXPECT_NE(none.err.find("kestrova: year.json: --ttm: no quarterly report ends after the last fiscal year, 1/31/26, "
                          "so no trailing year\n"),
            std::string::npos)
      << none.err;
  EXPECT_EQ(PeriodsOf("ONE.KV").size(), 1u);
}

// --explain writes no file: where each figure of each year came from, on
// standard output.
TEST(CommandLineE2eTest, ImportFactsExplainsEachFigureAndWritesNothing) {
  TempDir dir;
  CopyFacts("snow_facts.json");
  const Finished run = RunKestrova({"--import-facts", "--ticker=SNOW", "--explain", "--price=150", "snow_facts.json"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"snow_facts.json"});
  std::vector<std::string> lines;
  std::istringstream rows(run.out);
  for (std::string line; std::getline(rows, line);) lines.push_back(line);
  // Each year's total debt is a row, and one for each of its two parts.
  ASSERT_EQ(lines.size(), 1 + 7 * (16 + 2u));
  EXPECT_EQ(
      lines[0],
      "date      figure                                       value  form    filed       accn                  tag");
  for (const char* row :
       {"1/31/25   stock_price                                    150  -       -           -                     "
        "--price",
        "1/31/25   net_income                             -1285640000  10-K    2025-03-21  0001640147-25-000052  "
        "NetIncomeLoss",
        "1/31/21   shares_outstanding                       288700000  10-K    2021-03-31  0001640147-21-000073  "
        "dei:EntityCommonStockSharesOutstanding",
        "1/31/24   stock_price                                      0  -       -           -                     "
        "no price given",
        "1/31/25   total_debt                              2271529000  -       -           -                     "
        "the sum of its parts below",
        "            due within a year                              0  -       -           -                     "
        "no tag of the chain",
        "            due later                             2271529000  10-K    2025-03-21  0001640147-25-000052  "
        "ConvertibleDebtNoncurrent"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
  }
}

// Every bad input is one line naming the file and what is wrong, with exit
// code 1, and leaves the directory as it was.
TEST(CommandLineE2eTest, ImportFactsRefusesBadInputInOneLineAndWritesNothing) {
  TempDir dir;
  CopyFacts("snow_facts.json");
  CopyFacts("lpa_facts.json");
  std::ofstream("quarter.json") << OneYearFacts("2025-11-01", "2026-01-31", "10-Q");
  std::ofstream("list.json") << "[{\"cik\": 1640147}]";
  std::ofstream("noclose.csv") << "Date,Adj Close\n2025-01-31,181.58\n";
  std::ofstream("badrow.csv") << "Date,Close\n2025-01-31,181.58\n2025/01/30,180\n";
  // A trailing year whose quarter of the year before no filing gives.
  std::ofstream("ttm.json")
      << "{\"cik\": 1640147, \"entityName\": \"SNOWFLAKE INC.\", \"facts\": {\"us-gaap\": {\"NetIncomeLoss\": "
         "{\"units\": {\"USD\": [{\"start\": \"2025-02-01\", \"end\": \"2026-01-31\", \"val\": -9, \"accn\": \"a\", "
         "\"form\": \"10-K\", \"filed\": \"2026-03-20\"}, {\"start\": \"2026-02-01\", \"end\": \"2026-04-30\", "
         "\"val\": -2, "
         "\"accn\": \"b\", \"form\": \"10-Q\", \"filed\": \"2026-05-30\"}]}}}}}";
  const std::vector<std::string> before = Listing();
  using Args = std::vector<std::string>;
  const std::pair<Args, const char*> cases[] = {
      {{"snow_facts.json"}, "snow_facts.json: no --ticker=T: the ticker names the company's data file"},
      {{"--ticker=-S", "snow_facts.json"},
       "snow_facts.json: --ticker: \"-S\" is not a ticker (1 to 8 letters, digits, '.' or '-', the first a letter "
       "or digit)"},
      {{"--ticker=ABCDEFGHI", "snow_facts.json"},
       "snow_facts.json: --ticker: \"ABCDEFGHI\" is not a ticker (1 to 8 letters, digits, '.' or '-', the first a "
       "letter or digit)"},
      {{"--ticker=LPA", "lpa_facts.json"},
       "lpa_facts.json: no us-gaap facts: the company reports under IFRS (ifrs-full), which this import does not "
       "read"},
      {{"--ticker=X", "noclose.csv"}, "noclose.csv: not valid JSON at line 1, column 1"},
      {{"--ticker=X", "list.json"}, "list.json: not a company facts file: no \"cik\" and \"facts\" of one company"},
      {{"--ticker=X", "quarter.json"},
       "quarter.json: no fiscal year: no annual report in it gives a year's net income"},
      {{"--ticker=X", "nosuch.json"}, "nosuch.json: No such file or directory"},
      {{"--ticker=X", "--prices=noclose.csv", "snow_facts.json"},
       "noclose.csv:1: no column named Close in the header: a price history needs Date and Close"},
      {{"--ticker=X", "--prices=badrow.csv", "snow_facts.json"},
       "badrow.csv:3: Date: \"2025/01/30\" is not a date (YYYY-MM-DD or M/D/YYYY)"},
      {{"--ticker=X", "--ttm", "ttm.json"},
       "ttm.json: --ttm: NetIncomeLoss from 2025-02-01 to 2025-04-30 is in no filing, nor are its quarters from "
       "2025-02-01 on"},
      {{"--ticker=X", "--prices=nosuch.csv", "snow_facts.json"}, "nosuch.csv: No such file or directory"},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE(problem);
    Args command = {"--import-facts"};
    command.insert(command.end(), args.begin(), args.end());
    const Finished run = RunKestrova(command);
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestrova: " + std::string(problem) + "\n");
    EXPECT_EQ(Listing(), before);
  }
}

namespace {

// A period of the worked example's company, of its date and price.
CompanyRecord PricedPeriod(const std::string& date, double price) {
  CompanyRecord record = WorkedRecord();
  record.DataDate = date;
  record.StockPrice = price;
  return record;
}

// periods dated Q0, Q1, ..., texts that read as no date, so each goes last.
std::vector<CompanyRecord> Quarters(int from, int count) {
  std::vector<CompanyRecord> periods;
  for (int i = from; i < from + count; ++i) periods.push_back(PricedPeriod("Q" + std::to_string(i), i));
  return periods;
}

// The CSV rows of the same periods for ACME, without a header.
std::string QuarterRows(int from, int count) {
  std::string csv;
  for (int i = from; i < from + count; ++i) csv += "ACME,Q" + std::to_string(i) + "," + std::to_string(i) + "\n";
  return csv;
}

}  // namespace

// A file holds at most a thousand periods; an --add that would give it more
// is refused before anything is written, another file of the batch included.
TEST(CommandLineE2eTest, ImportAddThatWouldMakeAFileOfMoreThanAThousandPeriodsWritesNothing) {
  struct Case {
    const char* name;
    int stored, from, count;
  };
  const Case cases[] = {{"1,000 and one more", 1000, 1000, 1}, {"500 and 900 more", 500, 500, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Store("ACME.KV", Quarters(0, c.stored));
    std::ofstream("more.csv") << "file,date,stock_price\nNEW,Q1,1\n" << QuarterRows(c.from, c.count);
    const std::vector<std::string> before = Listing();
    const Finished run = RunKestrova({"--import", "--add", "more.csv"});
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.err,
              "kestrova: more.csv:3: file: ACME.KV holds more than 1000 periods\n"
              "kestrova: nothing was imported\n");
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Contents("ACME.KV"), Periods(Quarters(0, c.stored)));
  }
}

// One stray byte after 500 periods: a save would replace the file by the
// one record it brings, so it is refused, saying so; --export gives the 500
// whole periods, and --import --replace of them mends the file.
TEST(CommandLineE2eTest, ADamagedFileIsNeverReplacedByASaveAndItsWholePeriodsAreExported) {
  TempDir dir;
  const std::string whole = Periods(Quarters(0, 500));
  std::ofstream("ACME.KV", std::ios::binary) << whole << 'x';
  std::ofstream("one.csv") << "file,date,stock_price\n" << QuarterRows(500, 1);
  const Finished added = RunKestrova({"--import", "--add", "one.csv"});
  EXPECT_TRUE(added.Exited(1)) << added.status;
  EXPECT_EQ(added.err,
            "kestrova: one.csv:2: file: ACME.KV is damaged: 68501 bytes: 500 whole periods and 1 byte more\n"
            "kestrova: nothing was imported\n");
  EXPECT_EQ(Contents("ACME.KV"), whole + "x");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"ACME.KV", "one.csv"}));

  RunOptions toFile;
  toFile.stdoutFile = "saved.csv";
  std::ofstream("saved.csv").flush();
  const Finished exported = RunKestrova({"--export", "acme"}, toFile);
  EXPECT_TRUE(exported.Exited(1)) << exported.status;
  EXPECT_EQ(exported.err,
            "kestrova: acme: damaged: 68501 bytes: 500 whole periods and 1 byte more; its 500 whole periods are "
            "exported\n");
  const Finished mended = RunKestrova({"--import", "--replace", "saved.csv"});
  EXPECT_TRUE(mended.Exited(0)) << mended.err;
  EXPECT_EQ(Contents("ACME.KV"), whole);
}

// A correction keeps every figure the run has no value for: a CSV without
// a dividend column, an empty cell, a JSON null. stderr names what changed.
TEST(CommandLineE2eTest, ImportAddKeepsEveryStoredFigureTheRowDoesNotGive) {
  TempDir dir;
  CompanyRecord y22 = PricedPeriod("12/31/22", 1), y23 = PricedPeriod("12/31/23", 2);
  y22.Dividend = 0.5;
  y23.Dividend = 0.75;
  Store("ACME.KV", {y22, y23});
  std::ofstream("prices.csv") << "file,date,stock_price\nACME,12/31/23,3\nACME,12/31/24,4\n";
  std::ofstream("dividend.csv") << "file,date,stock_price,dividend\nACME,12/31/22,,0.25\n";
  std::ofstream("same.json") << "[{\"file\": \"ACME\", \"date\": \"2023-12-31\", \"dividend\": null, "
                                "\"stock_price\": 3}]";
  struct Case {
    const char* input;
    const char* told;
  };
  const Case cases[] = {
      {"prices.csv", "kestrova: ACME.KV: 12/31/23: corrected\nkestrova: ACME.KV: 12/31/24: added\n"},
      {"dividend.csv", "kestrova: ACME.KV: 12/31/22: corrected\n"},
      {"same.json", ""},  // what it gives, the file holds already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Finished run = RunKestrova({"--import", "--add", c.input});
    EXPECT_TRUE(run.Exited(0)) << run.err;
    EXPECT_EQ(run.err, c.told);
  }
  CompanyRecord y24;
  y24.DataDate = "12/31/24";
  y24.StockPrice = 4;
  y24.PreferredStockObligation = 1;  // a new period takes what untouched fields give
  y22.Dividend = 0.25;
  y23.StockPrice = 3;
  EXPECT_EQ(Contents("ACME.KV"), Periods({y22, y23, y24}));
}

// A yearly --add with --price prices the latest year only: the years it has
// no price for keep theirs. --explain shows what it would change, and
// writes nothing.
TEST(CommandLineE2eTest, ImportFactsAddKeepsThePricesOfYearsItGivesNone) {
  TempDir dir;
  CopyFacts("snow_facts.json");
  std::ofstream("snow.csv") << "Date,Close\n2025-01-31,181.58\n2024-01-31,195.40\n";
  ASSERT_TRUE(RunKestrova({"--import-facts", "--ticker=SNOW", "--prices=snow.csv", "snow_facts.json"}).Exited(0));
  const std::string priced = Contents("SNOW.KV");

  const Finished explained =
      RunKestrova({"--import-facts", "--ticker=SNOW", "--add", "--explain", "--price=200", "snow_facts.json"});
  EXPECT_TRUE(explained.Exited(0)) << explained.err;
  EXPECT_NE(explained.out.find("1/31/25   stock_price"), std::string::npos);
  EXPECT_EQ(explained.err, "kestrova: SNOW.KV: 1/31/25: would be corrected: stock_price 181.58 to 200\n");
  EXPECT_EQ(Contents("SNOW.KV"), priced);

  const Finished added = RunKestrova({"--import-facts", "--ticker=SNOW", "--add", "--price=200", "snow_facts.json"});
  EXPECT_TRUE(added.Exited(0)) << added.err;
  EXPECT_NE(added.err.find("kestrova: SNOW.KV: 1/31/25: corrected\nkestrova: SNOW.KV: 1 period corrected, 6 "
                           "unchanged\n"),
            std::string::npos)
      << added.err;
  std::ofstream("before.kv", std::ios::binary).write(priced.data(), std::streamsize(priced.size()));
  std::vector<CompanyRecord> want = PeriodsOf("before.kv");
  ASSERT_EQ(want.size(), 7u);
  EXPECT_NEAR(want[5].StockPrice, 195.4, 1e-9);  // the year before keeps its price
  want[6].StockPrice = 200;
  EXPECT_EQ(PeriodsOf("SNOW.KV"), want);
}
