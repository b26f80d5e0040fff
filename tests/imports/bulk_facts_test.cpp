#include "imports/bulk_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "facts_file.h"
#include "problem_lines.h"
#include "support/facts_archive.h"
#include "support/temp_dir.h"

namespace {

TickerIndex FixtureTickers() {
  TickerIndex tickers = ReadTickerFile("company_tickers.json", ContentSource(Fixture("company_tickers.json")));
  EXPECT_TRUE(tickers.Ok()) << Line(tickers.Error);
  return tickers;
}

struct Imported {
  BulkRead Read;
  std::vector<std::string> Told;
  BulkProgress Last;
  std::size_t Progressed = 0;
};

Imported ReadAll(const std::vector<std::string>& paths, const TickerIndex& tickers, unsigned jobs,
                 bool keepYears = true) {
  const FactsSources sources(paths);
  EXPECT_TRUE(sources.Problems().empty());
  Imported imported;
  imported.Read = ReadMembers(
      sources, tickers, jobs, keepYears, {}, nullptr,
      [&](const Problem& problem) { imported.Told.push_back(Line(problem)); },
      [&](const BulkProgress& progress) {
        imported.Last = progress;
        ++imported.Progressed;
      });
  return imported;
}

using Counts = std::array<std::size_t, SkipCount>;

// Each company as its ticker and its years' dates.
std::vector<std::string> Companies(const BulkRead& read) {
  std::vector<std::string> companies;
  for (const BulkCompany& company : read.Companies) {
    std::string line = company.Ticker + ":";
    for (const FiscalYear& year : company.Years) line += " " + std::string(year.Record.DataDate.View());
    companies.push_back(line);
  }
  return companies;
}

}  // namespace

// The test archive: each way a company is passed over once, the damaged
// member named, and the two companies with a ticker and a year read.
TEST(BulkFactsTest, CountsTheTestArchiveByWhyEachCompanyIsPassedOver) {
  TempDir dir;
  ASSERT_TRUE(WriteZip("companyfacts.zip", TestArchiveMembers()));
  const Imported imported = ReadAll({"companyfacts.zip"}, FixtureTickers(), 4);
  EXPECT_EQ(Companies(imported.Read), (std::vector<std::string>{
                                          "SNOW: 1/31/19 1/31/20 1/31/21 1/31/22 1/31/23 1/31/24 1/31/25",
                                          "GOOGL: 12/31/22 12/31/23",
                                      }));
  // Empty, without a ticker, IFRS, without a fiscal year, damaged, repeated.
  EXPECT_EQ(imported.Read.Skipped, (Counts{1, 1, 1, 1, 1, 0}));
  ASSERT_EQ(imported.Told.size(), 1u);
  EXPECT_TRUE(imported.Told[0].starts_with("companyfacts.zip/CIK0000320193.json: not valid JSON at line "))
      << imported.Told[0];
  EXPECT_FALSE(imported.Read.Interrupted);
  // The origins of the figures are for --explain alone; the years keep what is missing.
  EXPECT_TRUE(imported.Read.Companies[0].Years.back().Found.empty());
  EXPECT_FALSE(imported.Read.Companies[0].Years.back().Missing.empty());
  EXPECT_EQ(imported.Last.Done, 7u);
  EXPECT_EQ(imported.Last.Total, 7u);
  EXPECT_EQ(imported.Last.BytesDone, imported.Last.BytesTotal);
  EXPECT_GE(imported.Progressed, 8u);  // once before the first member and after each
}

// The members come back in their order, so one thread or many make the
// same companies and tell the same members, in the same words.
TEST(BulkFactsTest, OneThreadAndManyReadTheSameCompaniesInTheSameOrder) {
  TempDir dir;
  std::vector<ZipMember> members = TestArchiveMembers();
  std::string tickers = "{\"fields\": [\"cik\", \"ticker\"], \"data\": [";
  for (int i = 1; i <= 150; ++i) {
    const std::string cik = std::to_string(1000 + i);
    // Some large, some small, some damaged: the threads finish out of order.
    std::string facts = i % 7 == 0 ? FactsFixture("snow_facts.json")
                                   : OneCompanyFacts(1000 + i, "Co " + cik, {"2021-12-31", "2022-12-31"});
    if (i % 31 == 0) facts.resize(facts.size() / 3);
    members.push_back({"CIK000000" + cik + ".json", facts});
    tickers += std::string(i == 1 ? "" : ",") + "[" + cik + ", \"C" + cik + "\"]";
  }
  ASSERT_TRUE(WriteZip("many.zip", members));
  TickerIndex index = ReadTickerFile("t.json", ContentSource(tickers + "]}"));
  ASSERT_TRUE(index.Ok()) << Line(index.Error);
  const TickerIndex fixture = FixtureTickers();
  index.FileTicker.insert(fixture.FileTicker.begin(), fixture.FileTicker.end());
  Imported one = ReadAll({"many.zip"}, index, 1);
  const Imported eight = ReadAll({"many.zip"}, index, 8);
  ASSERT_EQ(one.Read.Companies.size(), 2 + 150 - 4u);
  EXPECT_EQ(Companies(eight.Read), Companies(one.Read));
  for (std::size_t i = 0; i < one.Read.Companies.size(); ++i)
    for (std::size_t y = 0; y < one.Read.Companies[i].Years.size(); ++y)
      EXPECT_EQ(eight.Read.Companies[i].Years[y].Record, one.Read.Companies[i].Years[y].Record);
  EXPECT_EQ(eight.Told, one.Told);
  EXPECT_EQ(one.Told.size(), 1 + 4u);
  EXPECT_EQ(eight.Read.Skipped, one.Read.Skipped);

  // Not to be priced, the companies are their rows at once, the same rows.
  Imported rows = ReadAll({"many.zip"}, index, 8, /*keepYears=*/false);
  CheckedRows later;
  AddCompanyRows(one.Read.Companies, later);
  ASSERT_EQ(rows.Read.Rows.Rows.size(), later.Rows.size());
  for (std::size_t i = 0; i < later.Rows.size(); ++i) {
    EXPECT_EQ(rows.Read.Rows.Rows[i].Name, later.Rows[i].Name);
    EXPECT_EQ(rows.Read.Rows.Rows[i].Record, later.Rows[i].Record);
  }
  EXPECT_EQ(rows.Told, one.Told);
}

// A company given by two sources is read from the first; a file named
// otherwise than EDGAR names it says its company by its "cik".
TEST(BulkFactsTest, ReadsACompanyOnceAndFindsItByTheCikInside) {
  TempDir dir;
  std::filesystem::create_directory("facts");
  std::ofstream("facts/CIK0001640147.json") << FactsFixture("snow_facts.json");
  std::ofstream("alphabet.json") << OneCompanyFacts(1652044, "Alphabet Inc.", {"2023-12-31"});
  std::ofstream("nobody.json") << "{\"entityName\": \"No CIK\", \"facts\": {}}";
  ASSERT_TRUE(WriteZip("companyfacts.zip", TestArchiveMembers()));
  const Imported imported = ReadAll({"facts", "alphabet.json", "nobody.json", "companyfacts.zip"}, FixtureTickers(), 3);
  EXPECT_EQ(Companies(imported.Read), (std::vector<std::string>{
                                          "SNOW: 1/31/19 1/31/20 1/31/21 1/31/22 1/31/23 1/31/24 1/31/25",
                                          "GOOGL: 12/31/23",
                                      }));
  EXPECT_EQ(imported.Read.Skipped, (Counts{1, 1, 1, 1, 2, 2}));
  ASSERT_EQ(imported.Told.size(), 4u);
  EXPECT_EQ(imported.Told[0],
            "nobody.json: no \"cik\" of a company facts file, nor a name CIK##########.json that gives it");
  EXPECT_EQ(imported.Told[1],
            "companyfacts.zip/CIK0001640147.json: the company of facts/CIK0001640147.json again (CIK 1640147); "
            "only that one is read");
  EXPECT_EQ(imported.Told[3],
            "companyfacts.zip/CIK0001652044.json: the company of alphabet.json again (CIK 1652044); only that one "
            "is read");
}

// The SEC writes a company of no facts as "{}"; anything longer is read as facts.
TEST(BulkFactsTest, TakesNothingOrAnEmptyObjectForAnEmptyMember) {
  TempDir dir;
  const std::pair<std::string, std::optional<Skip>> cases[] = {
      {"", Skip::Empty},    {"{}", Skip::Empty},     {"\xEF\xBB\xBF { \r\n } \n", Skip::Empty}, {"[]", Skip::Damaged},
      {"{", Skip::Damaged}, {"{}{}", Skip::Damaged}, {"{\"cik\": 1}", Skip::Damaged},
  };
  const TickerIndex tickers = FixtureTickers();
  for (const auto& [bytes, skip] : cases) {
    SCOPED_TRACE(bytes);
    std::ofstream("CIK0001640147.json", std::ios::binary | std::ios::trunc) << bytes;
    const FactsSources sources(std::vector<std::string>{"CIK0001640147.json"});
    ASSERT_EQ(sources.Members().size(), 1u);
    EXPECT_EQ(ReadMember(sources, sources.Members()[0], tickers, false).Skipped, skip);
  }
}

// Each company by its own ticker's rows of one long price file, read once;
// the rows of tickers no company has are checked all the same.
TEST(BulkFactsTest, PricesEachCompanyByItsTickerFromALongPriceFile) {
  std::vector<BulkCompany> companies(2);
  companies[0].Ticker = "SNOW";
  companies[1].Ticker = "GOOGL";
  for (const char* end : {"2024-01-31", "2025-01-31"}) companies[0].Years.emplace_back().End = end;
  companies[1].Years.emplace_back().End = "2023-12-31";
  for (BulkCompany& company : companies)
    for (FiscalYear& year : company.Years) year.Missing = {FigureIndex(&CompanyRecord::StockPrice)};
  const std::string csv =
      "Date,Symbol,Open,Close\n"
      "2025-01-31,snow,1,181.5\n"
      "2024-01-30,SNOW,1,195.25\n"
      "2023-12-29,GOOGL,1,139.75\n"
      "2023-12-29,GOOG,1,140.93\n"  // another share class: not Alphabet's file
      "2024-01-29,SNOW,1,190\n"     // an earlier close of the same window
      "2025-01-31,SNOW,1,181.5\n"   // the same close again
      "2025-01-30,SNOW,1,null\n"    // a day without a close
      "2025-01-30,GOOG,1,\n";
  const CompaniesPriced priced = PriceCompanies(companies, "p.csv", ContentSource(csv));
  ASSERT_EQ(Line(priced.Error), "");
  EXPECT_EQ(priced.Skipped, 1u);  // the companies' own rows alone
  EXPECT_EQ(companies[0].Years[0].Record.StockPrice, 195.25);
  EXPECT_EQ(companies[0].Years[1].Record.StockPrice, 181.5);
  EXPECT_EQ(companies[1].Years[0].Record.StockPrice, 139.75);
  EXPECT_EQ(TagsOf(companies[0].Years[1], &CompanyRecord::StockPrice), "Close of 2025-01-31 in p.csv:7");
  EXPECT_TRUE(companies[1].Years[0].Missing.empty());

  const std::pair<std::string, std::string> refused[] = {
      {"Date,Close\n2024-01-31,5\n",
       "p.csv:1: no column named Ticker or Symbol in the header: the prices of many companies need Date, Ticker and "
       "Close"},
      {"Date,Ticker,Close\n2024-01-31,SNOW,5\n2024-01-31,SNOW,6\n",
       "p.csv:3: Date: 2024-01-31 is also on line 2 with another close"},
      {"Date,Ticker,Close\n2024-01-31,XYZ,none\n", "p.csv:2: Close: \"none\" is not a number"},
  };
  for (const auto& [bad, problem] : refused) {
    SCOPED_TRACE(problem);
    EXPECT_EQ(Line(PriceCompanies(companies, "p.csv", ContentSource(bad)).Error), problem);
  }
}

TEST(BulkFactsTest, GivesEachCompanysYearsAsTheRowsOfItsTickersFile) {
  std::vector<BulkCompany> companies(2);
  companies[0] = {"SNOW", std::vector<FiscalYear>(2)};
  companies[1] = {"GOOGL", std::vector<FiscalYear>(1)};
  companies[0].Years[1].Record.NetIncome = -5;
  CheckedRows rows;
  AddCompanyRows(companies, rows);
  ASSERT_EQ(rows.Rows.size(), 3u);
  EXPECT_EQ(rows.Rows[0].Name, "SNOW.KV");
  EXPECT_EQ(rows.Rows[1].Record.NetIncome, -5);
  EXPECT_EQ(rows.Rows[2].Name, "GOOGL.KV");
  EXPECT_EQ(rows.Rows[2].Record.TickerSymbol.View(), "GOOGL");
  EXPECT_TRUE(companies[0].Years.empty());
}
