/*
 * Checks how a list of companies and tickers is read into a TickerIndex, and what is said when it
 * can't be. The index answers two ways: from a CIK to the one ticker that names the company's
 * file, and from any listed ticker back to the CIK. Both are of use only after Ok(); a refused
 * file leaves an Error with the place of the problem and no file tickers.
 */
#include "imports/ticker_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "facts_file.h"
#include "problem_lines.h"

namespace {

// The name given here is what each problem line begins with, as in "t.json:1: ...".
TickerIndex ReadTickers(std::string_view json) { return ReadTickerFile("t.json", ContentSource(json)); }

// An ordered copy, so that a comparison with the expected map doesn't depend on the order in which
// FileTicker gives its entries.
std::map<std::uint64_t, std::string> FileTickers(const TickerIndex& index) {
  return {index.FileTicker.begin(), index.FileTicker.end()};
}

}  // namespace

// Both of the SEC's forms give each company the file of its first listed
// ticker that a record stores, and never one another company took first.
TEST(TickerFilesTest, GivesEachCompanyTheFileOfItsFirstListedTicker) {
  struct Case {
    const char* name;
    std::string json;
    // The whole result, from CIK to ticker: an entry too many fails the case just as a missing one
    // does.
    std::map<std::uint64_t, std::string> want;
  };
  // Tickers are compared and kept in capitals: "msft" becomes MSFT, and company 2's "dual" is the
  // DUAL that company 1 already has, so company 2 gets no entry. A null ticker, as company 3 has,
  // is passed over without an error.
  const Case cases[] = {
      {"company_tickers.json, a share class after the main one",
       R"({"0":{"cik_str":1652044,"ticker":"GOOGL","title":"Alphabet Inc."},)"
       R"("1":{"cik_str":789019,"ticker":"msft","title":"MICROSOFT CORP"},)"
       R"("2":{"cik_str":1652044,"ticker":"GOOG","title":"Alphabet Inc."}})",
       {{789019, "MSFT"}, {1652044, "GOOGL"}}},
      {"company_tickers_exchange.json, its fields in another order",
       R"({"fields":["name","ticker","cik","exchange"],"data":[["Apple Inc.","AAPL",320193,"Nasdaq"],)"
       R"(["Berkshire","BRK-B",1067983,"NYSE"],["Berkshire","BRK-A",1067983,"NYSE"]]})",
       {{320193, "AAPL"}, {1067983, "BRK-B"}}},
      {"a CIK written as its digits", R"({"0":{"cik_str":"0000320193","ticker":"AAPL"}})", {{320193, "AAPL"}}},
      {"a first ticker no file can be named by: the next",
       R"({"0":{"cik_str":5,"ticker":"^GSPC"},)"
       R"("1":{"cik_str":5,"ticker":"SPX"}})",
       {{5, "SPX"}}},
      {"a ticker another company took first: the company has none",
       R"({"fields":["cik","ticker"],"data":[[1,"DUAL"],[2,"dual"],[3,null]]})",
       {{1, "DUAL"}}},
      {"no company at all", R"({"fields":["cik","name","ticker","exchange"],"data":[]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TickerIndex index = ReadTickers(c.json);
    ASSERT_TRUE(index.Ok()) << Line(index.Error);
    EXPECT_EQ(FileTickers(index), c.want);
  }
}

// --explain --ticker finds a company by any of its tickers, letter case ignored.
TEST(TickerFilesTest, FindsTheCompanyOfAnyOfItsTickers) {
  const TickerIndex index = ReadTickerFile("company_tickers.json", ContentSource(Fixture("company_tickers.json")));
  ASSERT_TRUE(index.Ok()) << Line(index.Error);
  // GOOG is not the ticker of the company's file, yet it leads to the same CIK as GOOGL.
  EXPECT_EQ(index.CompanyListing("goog"), 1652044u);
  EXPECT_EQ(index.CompanyListing("GOOGL"), 1652044u);
  // Blanks around the ticker are ignored as well.
  EXPECT_EQ(index.CompanyListing(" snow "), 1640147u);
  EXPECT_EQ(index.CompanyListing("NOSUCH"), std::nullopt);
  // The result is a pointer, null for a CIK without a file ticker, so it is checked before the
  // next line reads through it.
  ASSERT_NE(index.FileTickerOf(1652044), nullptr);
  EXPECT_EQ(*index.FileTickerOf(1652044), "GOOGL");
  EXPECT_EQ(index.FileTickerOf(2), nullptr);
}

TEST(TickerFilesTest, RefusesAFileOfNeitherFormNamingWhere) {
  const std::string neither =
      "not a ticker file: neither {\"0\": {\"cik_str\": ..., \"ticker\": ...}, ...} nor "
      "{\"fields\": [...], \"data\": [[...], ...]}";
  const std::pair<std::string, std::string> cases[] = {
      {"", "t.json: is empty"},
      {"[1, 2]", "t.json:1: " + neither},
      {"{\"0\": 5}", "t.json:1: " + neither},
      {"{\"0\": {\"cik_str\": 1, \"ticker\": \"A\"}", "t.json:1: not valid JSON here"},
      {"{\"0\": {\"ticker\": \"A\"}}", "t.json:1: a company without its \"cik_str\""},
      {"{\"0\":\n{\"cik_str\": -3, \"ticker\": \"A\"}}", "t.json:2: a CIK that is not a number of at most ten digits"},
      {"{\"0\": {\"cik_str\": 12345678901, \"ticker\": \"A\"}}",
       "t.json:1: a CIK that is not a number of at most ten digits"},
      {"{\"0\": {\"cik_str\": 1, \"ticker\": 7}}", "t.json:1: a ticker that is not text"},
      {"{\"data\": [[1, \"A\"]], \"fields\": [\"cik\", \"ticker\"]}",
       "t.json:1: \"data\" before \"fields\", which names its columns"},
      {"{\"fields\": [\"cik\", \"name\"], \"data\": []}",
       "t.json:1: \"fields\" does not name both \"cik\" and \"ticker\""},
      {"{\"fields\": [\"cik\", \"ticker\"], \"data\": [[null, \"A\"]]}",
       "t.json:1: a CIK that is not a number of at most ten digits"},
      {"{\"fields\": [\"cik\", \"ticker\"], \"data\": [[\"A\"]]}",
       "t.json:1: a CIK that is not a number of at most ten digits"},
  };
  for (const auto& [json, problem] : cases) {
    SCOPED_TRACE(json);
    const TickerIndex index = ReadTickers(json);
    EXPECT_EQ(Line(index.Error), problem);
    // Nothing read before the problem is kept: in the case that lacks its last brace, company 1
    // was already complete, and still no ticker remains.
    EXPECT_TRUE(index.FileTicker.empty());
  }
}
