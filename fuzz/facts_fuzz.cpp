// The readers of --import-facts on any bytes, as a facts file (with and
// without the trailing year), as a price history of one ticker or many and
// as a ticker file: they never crash, a problem is one printable line and
// says why the file gives no years, and what they accept holds together:
// years oldest first, a trailing year last, each figure either found or
// named missing, every figure a six-byte real, every Data Date the year's
// end, an explanation a terminal can show, closes by day, all above 0, and
// each company's file a ticker of its own.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "imports/facts_explain.h"
#include "imports/facts_import.h"
#include "imports/input_bytes.h"
#include "imports/price_history.h"
#include "imports/ticker_files.h"
#include "imports/ticker_rows.h"
#include "platform/cp437.h"
#include "record/periods.h"
#include "record/real6.h"

namespace {

void CheckProblem(const Problem& problem) {
  Require(problem.Kind == Failure::BadData, "a problem of an input is bad data");
  for (const std::string& text : {problem.Where, problem.What}) {
    Require(PrintableUtf8(text) == text, "a problem is valid UTF-8 without a control character");
    Require(text.find('\n') == std::string::npos, "a problem is one line");
  }
}

void CheckYears(const FactsRead& read) {
  Require(!read.Years.empty() && read.Years.size() <= MaxFiscalYears, "an accepted file has its years, no more");
  for (std::size_t i = 0; i < read.Years.size(); ++i) {
    const FiscalYear& year = read.Years[i];
    Require(i == 0 || read.Years[i - 1].End < year.End, "the years come oldest first, each once");
    Require(!year.Trailing || i + 1 == read.Years.size(), "a trailing year comes last");
    Require(year.Found.size() + year.Missing.size() == FigureCount, "each figure is found or named missing");
    for (const FigureOrigin& found : year.Found) Require(!found.Facts.empty(), "a figure found has its facts");
    for (const double* figure : Figures(year.Record))
      Require(RoundToReal6(*figure) == *figure, "a figure is a six-byte real");
    const std::optional<std::int32_t> day = DataDateDay(year.Record.DataDate.View());
    Require(day.has_value() && DataDateDay(year.End) == day, "the Data Date reads back as the year's end");
  }
  std::ostringstream out;
  ExplainYears(out, read.Years);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    Require(PrintableUtf8(line) == line, "the explanation is valid UTF-8 without a control character");
}

// The readers of an import of many companies: the ticker file, and a long
// price file read for the years of two tickers.
void CheckManyCompanies(std::string_view content) {
  const TickerIndex tickers = ReadTickerFile("in", ContentSource(content));
  if (!tickers.Ok()) {
    CheckProblem(tickers.Error);
  } else {
    std::set<std::string> files;
    for (const auto& [cik, ticker] : tickers.FileTicker) {
      Require(cik <= MaxCik, "a CIK has at most ten digits");
      Require(StoredTicker(ticker) == ticker, "a file's ticker is one a record stores");
      Require(files.insert(ticker).second, "no two companies share a file");
    }
  }
  std::vector<FiscalYear> years(2);
  years[0].End = "2023-12-31";
  years[1].End = "2024-12-31";
  PriceWindows windows;
  windows.Want("A", years);
  windows.Want("B", std::span(years).first(1));
  const Problem refused = ReadTickerPrices("in", ContentSource(content), windows);
  if (refused.Kind != Failure::None) return CheckProblem(refused);
  for (const char* ticker : {"A", "B"}) {
    const PriceHistory kept = windows.HistoryOf(ticker);
    for (std::size_t i = 0; i < kept.Closes.size(); ++i) {
      Require(kept.Closes[i].Close > 0, "a close is above 0");
      Require(i == 0 || kept.Closes[i - 1].Day < kept.Closes[i].Day, "the closes kept come by day, each once");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  CheckManyCompanies(content);
  for (const bool trailing : {false, true}) {
    const FactsRead read = ReadFacts("in", ContentSource(content), {.Trailing = trailing});
    Require(read.Ok() == (read.Gap == FactsGap::None), "a file gives no years for a reason, and only then");
    if (read.Ok())
      CheckYears(read);
    else
      CheckProblem(read.Error);
  }

  const PriceHistory prices = ReadPrices("in", ContentSource(content));
  if (!prices.Ok()) {
    CheckProblem(prices.Error);
    return 0;
  }
  for (std::size_t i = 0; i < prices.Closes.size(); ++i) {
    Require(prices.Closes[i].Close > 0, "a close is above 0");
    Require(i == 0 || prices.Closes[i - 1].Day <= prices.Closes[i].Day, "the closes come by day");
  }
  return 0;
}
