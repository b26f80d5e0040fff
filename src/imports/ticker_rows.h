#pragma once
// A company's fiscal years as the rows of its one data file, named by its
// ticker, and which texts an import takes as a ticker.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imports/checked_rows.h"
#include "imports/fiscal_years.h"

// The most a ticker may have: the SEC lists tickers of up to 8 characters
// (SPLP-PA), which a data file's name of 8 holds whole.
constexpr std::size_t MaxTickerLength = 8;

// The ticker as an import takes it: 1 to MaxTickerLength letters, digits,
// '.' or '-', the first a letter or digit, upper-cased. Nothing for any
// other text.
std::optional<std::string> StoredTicker(std::string_view text);
// The years as the rows of the ticker's one data file, oldest first, for the
// import's save: the file named by the whole ticker, each record's Ticker
// Symbol what its five characters hold of it.
CheckedRows FiscalYearRows(std::span<const FiscalYear> years, std::string_view ticker);
