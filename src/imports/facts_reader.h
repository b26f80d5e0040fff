#pragma once
// The reader of a company facts file, as EDGAR publishes one per company
// (CIK##########.json): through the JSON input's events, keeping only the
// facts of the tags read. Making years of them is fiscal_years'.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/fact_index.h"
#include "imports/facts_chains.h"
#include "imports/json_input.h"
#include "platform/result.h"

// What a facts file may hold. Beyond these it is refused instead of costing
// ever more memory and time; the largest filers' files stay far below each.
constexpr std::size_t MaxFactsKept = 100'000;  // facts of annual and quarterly reports under the tags read
constexpr std::size_t MaxFactsDepth = 32;

constexpr std::string_view NotAFactsFile = "not a company facts file: no \"cik\" and \"facts\" of one company";

// What the reader found, up to where it stopped.
struct FactsFound {
  std::vector<Fact> Kept;  // in file order
  std::string EntityName;
  bool IsFactsFile = false;  // a "cik" and "facts" of one company
  bool UsGaapSeen = false, IfrsSeen = false;
  // Why reading stopped short of the end, without a where, other than bad
  // JSON: a fact that cannot be read, a cap, or no facts file at all.
  Problem Stopped;
  std::optional<std::size_t> ParseErrorAt;  // the JSON reader's position of bad JSON
  bool Unreadable = false;                  // the JSON reader threw (memory)
};

// Reads json through: the facts of the reports read (ReportForms) under
// tags (TagsRead()), in each one's unit, of the kind its rule asks for; a
// fact of such a report under such a tag that lacks a date, a number or its
// filing stops the reading.
FactsFound FindFacts(JsonInput& json, std::span<const TagRule> tags);
