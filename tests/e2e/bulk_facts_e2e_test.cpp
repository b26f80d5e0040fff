// The real binary's import of many companies: the test archive read in place
// into a data file per company with a ticker, the same files and words
// whatever the number of threads, a directory and files of facts, a long
// price file, --explain of one company, and its progress line, shown on a
// terminal and nowhere else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "record/company_record.h"
#include "run_kestrova.h"
#include "support/facts_archive.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The regular files of a directory, each with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files[entry.path().filename()] = Contents(entry.path());
  return files;
}

// The inputs beside the directory the import writes into.
struct BulkTree {
  TempDir Root;
  BulkTree() {
    EXPECT_TRUE(WriteZip("companyfacts.zip", TestArchiveMembers()));
    Write("company_tickers.json", FactsFixture("company_tickers.json"));
    fs::create_directory("out");
  }
};

// Runs the import in out/, its inputs one level up.
Finished Import(std::vector<std::string> args) {
  fs::current_path("out");
  args.insert(args.begin(), "--import-facts");
  const Finished run = RunKestrova(args);
  fs::current_path("..");
  return run;
}

constexpr const char* Skipped =
    "companies passed over: 1 empty, 1 without a ticker, 1 without us-gaap facts (IFRS), 1 without a fiscal year, "
    "1 damaged; 1 other file not read";

}  // namespace

// The counts by reason on the test archive; the damaged member is named, the
// others imported, and the run ends with 1 for it.
TEST(BulkFactsE2eTest, ImportsTheTestArchiveAndTellsWhoWasPassedOverWhy) {
  BulkTree tree;
  const Finished run = Import({"--tickers=../company_tickers.json", "../companyfacts.zip"});
  EXPECT_TRUE(run.Exited(1)) << run.status << run.err;
  EXPECT_EQ(run.out, "");
  const std::string damaged = "kestrova: ../companyfacts.zip/CIK0000320193.json: not valid JSON at line ";
  EXPECT_TRUE(run.err.starts_with(damaged)) << run.err;
  EXPECT_TRUE(run.err.ends_with("\nkestrova: 2 data files written, 9 periods; " + std::string(Skipped) + "\n"))
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
  const std::map<std::string, std::string> written = Files("out");
  ASSERT_EQ(written.size(), 2u);
  const std::vector<CompanyRecord> alphabet = PeriodsOf("out/GOOGL.KV");
  ASSERT_EQ(alphabet.size(), 2u);
  EXPECT_EQ(alphabet[1].TickerSymbol.View(), "GOOGL");
  EXPECT_EQ(alphabet[1].CompanyName.View(), "Alphabet Inc.");
  EXPECT_EQ(alphabet[1].DataDate.View(), "12/31/23");
  EXPECT_EQ(alphabet[1].NetIncome, 1000);
  EXPECT_EQ(PeriodsOf("out/SNOW.KV").size(), 7u);

  // The single import's rules: no file is replaced unless asked.
  const Finished again = Import({"--tickers=../company_tickers.json", "../companyfacts.zip"});
  EXPECT_TRUE(again.Exited(1));
  EXPECT_TRUE(again.err.ends_with(
      "kestrova: ../companyfacts.zip: file: SNOW.KV exists (--replace replaces it, --add adds to its periods)\n"
      "kestrova: ../companyfacts.zip: file: GOOGL.KV exists (--replace replaces it, --add adds to its periods)\n"
      "kestrova: nothing was imported\n"))
      << again.err;
  EXPECT_EQ(Files("out"), written);
  const Finished replaced = Import({"--tickers=../company_tickers.json", "--replace", "../companyfacts.zip"});
  EXPECT_TRUE(replaced.err.ends_with("kestrova: 2 data files written (2 of them replaced), 9 periods; " +
                                     std::string(Skipped) + "\n"))
      << replaced.err;
  EXPECT_EQ(Files("out"), written);
}

// One thread or many: the same files, byte for byte, and the same words.
TEST(BulkFactsE2eTest, OneJobAndEightWriteTheSameBytes) {
  BulkTree tree;
  std::vector<ZipMember> members = TestArchiveMembers();
  std::string tickers = FactsFixture("company_tickers.json");
  tickers.pop_back();  // the closing brace
  for (int i = 1; i <= 120; ++i) {
    const std::string cik = std::to_string(5000 + i);
    std::string facts = i % 9 == 0 ? FactsFixture("snow_facts.json")
                                   : OneCompanyFacts(5000 + i, "Company " + cik, {"2022-06-30", "2023-06-30"});
    if (i % 40 == 0) facts.resize(facts.size() / 2);
    members.push_back({"CIK000000" + cik + ".json", facts});
    tickers +=
        ",\"" + std::to_string(100 + i) + "\":{\"cik_str\":" + cik + ",\"ticker\":\"C" + cik + "\",\"title\":\"x\"}";
  }
  ASSERT_TRUE(WriteZip("companyfacts.zip", members));
  Write("company_tickers.json", tickers + "}");
  std::map<std::string, std::string> files[2];
  std::string told[2];
  const char* jobs[2] = {"--jobs=1", "--jobs=8"};
  for (int i = 0; i < 2; ++i) {
    fs::remove_all("out");
    fs::create_directory("out");
    const Finished run = Import({jobs[i], "--tickers=../company_tickers.json", "../companyfacts.zip"});
    EXPECT_TRUE(run.Exited(1)) << run.err;
    files[i] = Files("out");
    told[i] = run.err;
  }
  EXPECT_EQ(files[0].size(), 2 + 120 - 3u);
  EXPECT_TRUE(files[1] == files[0]);
  EXPECT_EQ(told[1], told[0]);
}

// A directory of facts files and a file named by itself, priced from one
// long price file by each company's own ticker.
TEST(BulkFactsE2eTest, ReadsADirectoryAndFilesAndPricesEachByItsTicker) {
  BulkTree tree;
  fs::create_directory("facts");
  Write("facts/CIK0001640147.json", FactsFixture("snow_facts.json"));
  Write("facts/CIK0001997711.json", FactsFixture("lpa_facts.json"));
  Write("facts/company_tickers.json", FactsFixture("company_tickers.json"));
  Write("alphabet.json", OneCompanyFacts(1652044, "Alphabet Inc.", {"2022-12-31", "2023-12-31"}));
  Write("prices.csv",
        "Date,Ticker,Open,Close\n"
        "2025-01-31,SNOW,1,181.5\n"
        "2023-12-29,GOOGL,1,139.75\n"
        "2023-12-29,GOOG,1,140.5\n"
        "2021-06-30,AAPL,1,130\n");
  const Finished run =
      Import({"--tickers=../company_tickers.json", "--prices=../prices.csv", "../facts", "../alphabet.json"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_EQ(run.err,
            "kestrova: 2 data files written, 9 periods (2 priced); companies passed over: 1 without us-gaap facts "
            "(IFRS); 1 other file not read\n");
  const std::vector<CompanyRecord> snow = PeriodsOf("out/SNOW.KV"), alphabet = PeriodsOf("out/GOOGL.KV");
  ASSERT_EQ(snow.size(), 7u);
  ASSERT_EQ(alphabet.size(), 2u);
  EXPECT_EQ(snow[6].StockPrice, 181.5);
  EXPECT_EQ(snow[5].StockPrice, 0);
  EXPECT_EQ(alphabet[1].StockPrice, 139.75);
  EXPECT_EQ(alphabet[0].StockPrice, 0);
}

// The import of one company takes its own rows of a long price file.
TEST(BulkFactsE2eTest, OneCompanysImportTakesItsRowsOfALongPriceFile) {
  BulkTree tree;
  Write("snow.json", FactsFixture("snow_facts.json"));
  Write("prices.csv", "Symbol,Date,Close\nSNOWX,2025-01-31,1\nsnow,2025-01-31,181.5\nSNOW,2024-01-31,195.25\n");
  const Finished run = Import({"--ticker=SNOW", "--prices=../prices.csv", "../snow.json"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  const std::vector<CompanyRecord> snow = PeriodsOf("out/SNOW.KV");
  ASSERT_EQ(snow.size(), 7u);
  EXPECT_EQ(snow[6].StockPrice, 181.5);
  EXPECT_EQ(snow[5].StockPrice, 195.25);
}

// --explain --ticker: one company of the archive, found by any of its
// tickers, priced as the import would price it; nothing is written.
TEST(BulkFactsE2eTest, ExplainsOneCompanyOfTheArchive) {
  BulkTree tree;
  Write("prices.csv", "Date,Symbol,Close\n2023-12-29,GOOGL,139.75\n");
  const Finished run = Import({"--tickers=../company_tickers.json", "--explain", "--ticker=goog",
                               "--prices=../prices.csv", "../companyfacts.zip"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_EQ(run.err, "");
  // A row per year and figure: its date, figure, value, and where it came from.
  const auto row = [&](std::string_view start, std::string_view end) {
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(start) && line.ends_with(end)) return true;
    return false;
  };
  EXPECT_TRUE(row("12/31/23  net_income ", " 1000  10-K    2024-02-20  0000000001-23-000001  NetIncomeLoss"))
      << run.out;
  EXPECT_TRUE(row("12/31/23  stock_price ",
                  " 139.75  -       -           -                     "
                  "Close of 2023-12-29 in ../prices.csv:2"))
      << run.out;
  EXPECT_TRUE(row("12/31/22  stock_price ", " 0  -       -           -                     no price given")) << run.out;
  EXPECT_TRUE(Files("out").empty());
  const std::pair<const char*, const char*> refused[] = {
      {"--ticker=NOSUCH", "kestrova: ../company_tickers.json: no company lists the ticker \"NOSUCH\"\n"},
      {"--ticker=AMZN", "kestrova: no company facts file of AMZN (CIK 1018724) in the SOURCEs\n"},
      {"--ticker=LPA",
       "kestrova: ../companyfacts.zip/CIK0001997711.json: LPA (CIK 1997711) is passed over: without us-gaap "
       "facts (IFRS)\n"},
  };
  for (const auto& [ticker, told] : refused) {
    SCOPED_TRACE(ticker);
    const Finished no = Import({"--tickers=../company_tickers.json", "--explain", ticker, "../companyfacts.zip"});
    EXPECT_TRUE(no.Exited(1));
    EXPECT_EQ(no.err, told);
  }
}

// On a terminal, the line of progress is drawn over itself and taken away
// before the summary; on a pipe there is nothing of it.
TEST(BulkFactsE2eTest, ShowsItsProgressOnATerminalAndNotOnAPipe) {
  BulkTree tree;
  const Finished piped = Import({"--tickers=../company_tickers.json", "../companyfacts.zip"});
  EXPECT_EQ(piped.err.find_first_of("\r\x1b"), std::string::npos) << piped.err;
  fs::remove_all("out");
  fs::create_directory("out");

  int terminal = -1, side = -1;
  ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir("out") != 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(side, STDERR_FILENO);
    ::close(terminal);
    ::close(side);
    char* argv[] = {const_cast<char*>(KESTROVA_BINARY), const_cast<char*>("--import-facts"),
                    const_cast<char*>("--tickers=../company_tickers.json"), const_cast<char*>("../companyfacts.zip"),
                    nullptr};
    char* env[] = {nullptr};
    ::execve(KESTROVA_BINARY, argv, env);
    ::_exit(127);
  }
  ::close(side);
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd wait{terminal, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline || ::poll(&wait, 1, 1000) < 0) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << "the import did not end";
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has closed its side
    seen.append(buffer, std::size_t(got));
  }
  ::close(terminal);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(seen.starts_with("\rkestrova: 0 of 7 companies\x1b[K")) << seen;
  EXPECT_NE(seen.find("\r\x1b[Kkestrova: ../companyfacts.zip/CIK0000320193.json: not valid JSON"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("\r\x1b[Kkestrova: 2 data files written, 9 periods; "), std::string::npos) << seen;
  EXPECT_TRUE(seen.ends_with(std::string(Skipped) + "\r\n")) << seen;  // the terminal's own CR LF
}

// The single import's --ttm and --add hold for many companies: a trailing
// year for each company a quarter gives one, the others counted; and each
// period an --add corrects named, as --import names them.
TEST(BulkFactsE2eTest, AddsTrailingYearsAndNamesWhatAnAddChanged) {
  BulkTree tree;
  const Finished trailing = Import({"--tickers=../company_tickers.json", "--ttm", "../companyfacts.zip"});
  EXPECT_TRUE(trailing.Exited(1)) << trailing.err;  // the damaged member
  EXPECT_TRUE(
      trailing.err.ends_with("\nkestrova: 2 data files written, 10 periods; 1 company without a trailing "
                             "year (no quarterly report ends after the last fiscal year); " +
                             std::string(Skipped) + "\n"))
      << trailing.err;
  const std::vector<CompanyRecord> snow = PeriodsOf("out/SNOW.KV");
  ASSERT_EQ(snow.size(), 8u);
  EXPECT_EQ(snow[7].DataDate.View(), "4/30/25");
  EXPECT_EQ(snow[7].GrossIncome, 3626396000.0 + 1042074000 - 828709000);
  EXPECT_EQ(PeriodsOf("out/GOOGL.KV").size(), 2u);

  // A price for one year of each: those periods corrected, and named; the
  // trailing year the archive without --ttm does not give is kept.
  Write("prices.csv", "Date,Ticker,Close\n2025-01-31,SNOW,181.5\n2023-12-29,GOOGL,139.75\n2023-12-28,GOOGL,null\n");
  const Finished added =
      Import({"--tickers=../company_tickers.json", "--add", "--prices=../prices.csv", "../companyfacts.zip"});
  EXPECT_TRUE(added.Exited(1)) << added.err;
  EXPECT_NE(added.err.find("kestrova: ../prices.csv: 1 row without a close (empty or null) skipped\n"),
            std::string::npos)
      << added.err;
  EXPECT_NE(added.err.find("kestrova: SNOW.KV: 1/31/25: corrected\nkestrova: GOOGL.KV: 12/31/23: corrected\n"),
            std::string::npos)
      << added.err;
  EXPECT_TRUE(added.err.ends_with("\nkestrova: 2 data files written (2 of them replaced), 9 periods (2 priced); " +
                                  std::string(Skipped) + "\n"))
      << added.err;
  const std::vector<CompanyRecord> priced = PeriodsOf("out/SNOW.KV");
  ASSERT_EQ(priced.size(), 8u);
  EXPECT_EQ(priced[6].StockPrice, 181.5);
  EXPECT_EQ(priced[7].DataDate.View(), "4/30/25");

  // --explain --add of one company: what the --add would change, written nowhere.
  const std::map<std::string, std::string> before = Files("out");
  Write("later.csv", "Date,Ticker,Close\n2023-12-29,GOOGL,150\n");
  const Finished explained = Import({"--tickers=../company_tickers.json", "--explain", "--ticker=GOOGL", "--add",
                                     "--prices=../later.csv", "../companyfacts.zip"});
  EXPECT_TRUE(explained.Exited(0)) << explained.err;
  EXPECT_EQ(explained.err, "kestrova: GOOGL.KV: 12/31/23: would be corrected: stock_price 139.75 to 150\n");
  EXPECT_NE(explained.out.find("Close of 2023-12-29 in ../later.csv:2"), std::string::npos) << explained.out;
  EXPECT_EQ(Files("out"), before);
}
