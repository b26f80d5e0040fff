// The readers of --import-facts on any bytes, as a facts file (with and
// without the trailing year) and as a price history: they never crash, a
// problem is one printable line, and what they accept holds together: years
// oldest first, a trailing year last, each figure either found or
// named missing, every figure a six-byte real, every Data Date the year's
// end, an explanation a terminal can show, and closes by day, all above 0.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "imports/facts_explain.h"
#include "imports/facts_import.h"
#include "imports/input_bytes.h"
#include "imports/price_history.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  for (const bool trailing : {false, true}) {
    const FactsRead read = ReadFacts("in", ContentSource(content), {.Trailing = trailing});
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
