#pragma once
// The SEC's ticker files, which name each company's data file in an import
// of many: company_tickers.json ({"0": {"cik_str": 320193, "ticker": "AAPL",
// "title": ...}, ...}) and company_tickers_exchange.json ({"fields": ["cik",
// "name", "ticker", "exchange"], "data": [[320193, ...], ...]}). Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "imports/input_bytes.h"
#include "platform/result.h"

// A CIK has at most ten digits, as EDGAR's file names write it.
constexpr std::uint64_t MaxCik = 9'999'999'999;

struct ListedTicker {
  std::uint64_t Cik = 0;
  std::string Ticker;  // upper-cased, as listed
};

struct TickerIndex {
  // Every ticker as listed, in the file's order: the SEC lists a company's
  // share classes in its own order, the main one first.
  std::vector<ListedTicker> Listed{};
  // Each company's data file: its first listed ticker that a record can
  // store (StoredTicker) and that no company listed before it took, so that
  // two companies never share a file.
  std::unordered_map<std::uint64_t, std::string> FileTicker{};
  // BadData at "SOURCE" or "SOURCE:LINE", printable; None when read.
  Problem Error{};
  bool Ok() const { return Error.Kind == Failure::None; }

  // The ticker of cik's data file; nullptr for a company with none.
  const std::string* FileTickerOf(std::uint64_t cik) const;
  // The company that lists ticker, letter case ignored.
  std::optional<std::uint64_t> CompanyListing(std::string_view ticker) const;
};

// Reads either form, told apart by its keys.
TickerIndex ReadTickerFile(std::string_view source, const ByteSource& input);
