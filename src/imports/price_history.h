#pragma once
// The prices of fiscal years: a CSV of daily closes read and checked, and
// each year given the close of its last day, or of the last trading day
// shortly before it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// A CSV with Date (YYYY-MM-DD, M/D/YYYY or M/D/YY) and Close columns, named
// in any letter case, in any order of rows; a row whose close is empty or
// null is skipped and counted; other columns are not read. The closes are
// taken as they are: a download's are split-adjusted.
PriceHistory ReadPrices(std::string_view source, const ByteSource& input);

// Gives year its price, found where origin says.
void SetPrice(FiscalYear& year, double price, std::string origin);
// Each year's price: the close of its last day or of the last day before it
// with one, at most MaxPriceAgeDays before. A year without one keeps 0.
void SetPrices(std::span<FiscalYear> years, const PriceHistory& prices, std::string_view source);
