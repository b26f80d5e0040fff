#pragma once
// A company's fiscal years read from its XBRL company facts file, as the
// SEC's EDGAR publishes one per company (CIK##########.json), and their prices
// from a CSV of daily closes. Pure: bytes in; the years, where each of their
// figures came from, or what is wrong. Saving them is import_files'.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/record_import.h"
#include "record/company_record.h"

// What a facts file may hold. Beyond these it is refused instead of costing
// ever more memory and time; the largest filers' files stay far below each.
constexpr std::size_t MaxFactsBytes = std::size_t(1) << 30;
constexpr std::size_t MaxFactsKept = 100'000;  // facts of annual reports under the tags read
constexpr std::size_t MaxFactsDepth = 32;
constexpr std::size_t MaxFactsStringBytes = 64 * 1024;
constexpr std::size_t MaxFactsNumberBytes = 64;
constexpr std::size_t MaxFiscalYears = 1000;
// A year's price is a close at most this many days before its last day.
constexpr int MaxPriceAgeDays = 10;

// One fact a figure was read from, as the filing gives it.
struct FactOrigin {
  std::string Tag;  // "NetIncomeLoss" (us-gaap), "dei:EntityCommonStockSharesOutstanding"; for a price, its source
  double Value = 0;
  std::string Form;   // "10-K"
  std::string Filed;  // YYYY-MM-DD
  std::string Accn;   // the filing's accession number
};

// Where one figure of a year came from: one fact, or the facts it is the sum of.
struct FigureOrigin {
  std::size_t Figure = 0;  // its index in Figures()
  std::vector<FactOrigin> Facts;
};

struct FiscalYear {
  std::string End;  // its last day, YYYY-MM-DD
  // Name, Data Date and figures; the ticker is the caller's.
  CompanyRecord Record;
  std::vector<FigureOrigin> Found;   // in record order
  std::vector<std::size_t> Missing;  // figures nothing gave a value, 0 in Record; in record order
};

struct FactsRead {
  std::vector<FiscalYear> Years;  // oldest first
  std::string Problem;            // "SOURCE: what", printable; empty when read
  bool Ok() const { return Problem.empty(); }
};

// A fiscal year for each end of an annual report's net income (10-K, 10-K/A,
// 20-F, 40-F, 10-KT, over 300 to 400 days), each figure from the first tag of
// its chain that has a value for that year, the fact filed last winning.
FactsRead ReadFacts(std::string_view source, const ByteSource& input);

// Where every figure of every year came from, for a person to check against
// the filings: a row per year and figure with its value and the form, filing
// date, accession number and tag of its fact; below a sum, a row for each of
// its facts. Every text is printable.
void ExplainYears(std::ostream& out, std::span<const FiscalYear> years);

// The ticker as a record stores it: 1 to 5 letters, digits, '.' or '-', the
// first a letter or digit, upper-cased. Nothing for any other text.
std::optional<std::string> StoredTicker(std::string_view text);
// The years as the rows of the ticker's one data file, oldest first, for the
// import's save.
CheckedRows FiscalYearRows(std::span<const FiscalYear> years, std::string_view ticker);

// Closing prices by day, oldest first.
struct DailyClose {
  std::int32_t Day = 0;  // since 1970-01-01
  double Close = 0;      // a six-byte real
  long Line = 0;
};
struct PriceHistory {
  std::vector<DailyClose> Closes;
  std::string Problem;  // "SOURCE:LINE: column: what", printable; empty when read
  bool Ok() const { return Problem.empty(); }
};

// A CSV with Date (YYYY-MM-DD) and Close columns, named in any letter case,
// in any order of rows; other columns are not read.
PriceHistory ReadPrices(std::string_view source, const ByteSource& input);

// Gives year its price, found where origin says.
void SetPrice(FiscalYear& year, double price, std::string origin);
// Each year's price: the close of its last day or of the last day before it
// with one, at most MaxPriceAgeDays before. A year without one keeps 0.
void SetPrices(std::span<FiscalYear> years, const PriceHistory& prices, std::string_view source);
