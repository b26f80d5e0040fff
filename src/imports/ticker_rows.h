#pragma once
// A company's fiscal years as the rows of its one data file, named by its
// ticker, and which texts a record takes as a ticker.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imports/checked_rows.h"
#include "imports/fiscal_years.h"

// The ticker as a record stores it: 1 to 5 letters, digits, '.' or '-', the
// first a letter or digit, upper-cased. Nothing for any other text.
std::optional<std::string> StoredTicker(std::string_view text);
// The years as the rows of the ticker's one data file, oldest first, for the
// import's save.
CheckedRows FiscalYearRows(std::span<const FiscalYear> years, std::string_view ticker);
