#pragma once
// A company's fiscal years read from its XBRL company facts file, as the
// SEC's EDGAR publishes one per company (CIK##########.json). Pure: bytes
// in; the years, where each of their figures came from, or what is wrong.
// Their prices are price_history's, their rows ticker_rows', their save
// import_batch's.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "imports/fiscal_years.h"
#include "imports/input_bytes.h"
#include "platform/result.h"

// What a facts file may hold, beyond the caps of its reader and its years.
constexpr std::size_t MaxFactsBytes = std::size_t(1) << 30;
constexpr std::size_t MaxFactsStringBytes = 64 * 1024;
constexpr std::size_t MaxFactsNumberBytes = 64;

struct FactsOptions {
  bool Trailing = false;  // add the trailing twelve months after the last fiscal year
};

// Why a file gives no years, as an import of many companies counts those it
// passes over: the ones it holds no figures for, and the ones it names as
// damaged.
enum class FactsGap {
  None,
  Empty,         // no content at all
  NotUsGaap,     // a facts file without us-gaap facts: an IFRS filer's, or one of dei facts alone
  NoFiscalYear,  // us-gaap facts, but no annual report gives a year's net income
  Damaged,       // anything else: bad JSON, a fact that cannot be read, a cap, not a facts file
};

struct FactsRead {
  // Oldest first, the trailing year last where asked for and there is one;
  // none unless read.
  std::vector<FiscalYear> Years{};
  std::string NoTrailing{};       // why the trailing year asked for is not there: no quarter after the years
  Problem Error{};                // BadData at the source, printable; None when read
  FactsGap Gap = FactsGap::None;  // None when read
  bool Ok() const { return Error.Kind == Failure::None; }
};

// A fiscal year for each end of an annual report's net income (10-K, 10-K/A,
// 20-F, 40-F, 10-KT, over 300 to 400 days), each figure from the first tag of
// each part of its chain that has a value for that year, the fact filed last
// winning, every count and amount per share on the share basis of the latest
// filing; and, where asked, the trailing year after them.
FactsRead ReadFacts(std::string_view source, const ByteSource& input, FactsOptions options = {});
