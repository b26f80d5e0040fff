#pragma once
// The prices of fiscal years: a CSV of daily closes read and checked, and
// each year given the close of its last day, or of the last trading day
// shortly before it. A long CSV of many tickers, as bulk downloads give
// them, prices many companies in one read.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "imports/fiscal_years.h"
#include "imports/input_bytes.h"
#include "platform/result.h"

// A year's price is a close at most this many days before its last day.
constexpr int MaxPriceAgeDays = 10;

// Closing prices by day, oldest first.
struct DailyClose {
  std::int32_t Day = 0;  // since 1970-01-01
  double Close = 0;      // a six-byte real
  long Line = 0;
};
struct PriceHistory {
  std::vector<DailyClose> Closes{};  // none unless read
  std::size_t Skipped = 0;           // rows without a close: empty or null
  // BadData at "SOURCE:LINE" (or the source), "column: what", printable;
  // None when read.
  Problem Error{};
  bool Ok() const { return Error.Kind == Failure::None; }
};

// What a price file may hold. Its closes are kept only where they can
// price a year, so its memory does not grow with its size.
constexpr std::size_t MaxPriceFileBytes = std::size_t(4) << 30;

// A CSV with Date (YYYY-MM-DD, M/D/YYYY or M/D/YY) and Close columns, named
// in any letter case, in any order of rows; a row whose close is empty or
// null is skipped and counted; other columns are not read. The closes are
// taken as they are: a download's are split-adjusted. A file that also has
// a Ticker (or Symbol) column gives the closes of ticker's rows alone, its
// cells read in any letter case, and counts the skipped rows of ticker's.
PriceHistory ReadPrices(std::string_view source, const ByteSource& input, std::string_view ticker = {});

// The closes that price the years of many companies, each under its
// ticker: for each year the latest close of its last day or the
// MaxPriceAgeDays before it, whatever a long price file holds beside them,
// so that reading one costs a close for each year.
class PriceWindows {
 public:
  // The years of the company priced by ticker (as a record stores it).
  void Want(const std::string& ticker, std::span<const FiscalYear> years);
  // A row of the file, with its close or nullptr for a row without one;
  // BadData at the row when it contradicts the close of the same day kept
  // for a year.
  Problem Take(std::string_view source, std::string_view ticker, const DailyClose* close);
  // The closes kept for ticker's years, oldest first: what SetPrices takes
  // of them is what it would take of every close of the file.
  PriceHistory HistoryOf(const std::string& ticker) const;
  // The rows without a close (empty or null) of the tickers wanted.
  std::size_t Skipped() const { return skipped_; }

 private:
  struct Years {
    std::vector<std::int32_t> Ends;  // ascending, each once
    std::vector<DailyClose> Closes;  // the one kept for each end; a Line of 0 for none yet
  };
  std::unordered_map<std::string, Years> byTicker_;
  std::size_t skipped_ = 0;
};

// Reads a CSV with Date, Ticker (or Symbol) and Close columns once, each
// row checked as ReadPrices checks it, into windows; the problem that
// stopped it, or None.
Problem ReadTickerPrices(std::string_view source, const ByteSource& input, PriceWindows& windows);

// Gives year its price, found where origin says.
void SetPrice(FiscalYear& year, double price, std::string origin);
// Each year's price: the close of its last day or of the last day before it
// with one, at most MaxPriceAgeDays before. A year without one keeps 0.
void SetPrices(std::span<FiscalYear> years, const PriceHistory& prices, std::string_view source);
