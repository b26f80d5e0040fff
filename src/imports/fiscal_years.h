#pragma once
// A company's periods as its facts give them: each figure of a period from
// the first step of each part of its chain that has a value, where every
// figure came from, and the fiscal years of the annual reports. Reading the
// facts is facts_reader's, the share basis share_splits', the trailing year
// trailing_year's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imports/fact_index.h"
#include "imports/share_splits.h"
#include "platform/result.h"
#include "record/company_record.h"

constexpr std::size_t MaxFiscalYears = 1000;

// What one part of a figure of several came to.
struct PartOrigin {
  std::string Name;
  double Value = 0;
  std::vector<FactOrigin> Facts;  // none where no step of its chain has a value
};

// Where one figure of a period came from: one fact, or the facts it is made of.
struct FigureOrigin {
  std::size_t Figure = 0;         // its index in Figures()
  std::vector<FactOrigin> Facts;  // every fact it is made of
  std::vector<PartOrigin> Parts;  // of a figure of parts, each of them
};

struct FiscalYear {
  std::string End;  // its last day, YYYY-MM-DD
  // Name, Data Date and figures; the ticker is the caller's.
  CompanyRecord Record;
  // The figures a tag of their chain gave (or a price), in record order:
  // those an import gives, which --add replaces and no other.
  std::vector<FigureOrigin> Found;
  std::vector<std::size_t> Missing;  // figures nothing gave a value, 0 in Record; in record order
  bool Trailing = false;             // the trailing twelve months, not a fiscal year
};

// Where the period's figure (its index in Figures()) came from; nullptr when
// nothing gave it.
const FigureOrigin* FoundFigure(const FiscalYear& year, std::size_t figure);

// A period ending on end, named name (as the code page shows it, cut to the
// field), without figures; BadData when the record's Data Date cannot hold
// its end.
Result<FiscalYear> EmptyPeriod(std::int32_t end, std::string_view name);

// What a tag gives the period a lookup serves, nothing when it gives none;
// BadData with the reason where the period cannot be made without it.
using TagLookup = std::function<Result<std::optional<TagValue>>(std::uint16_t tag)>;

// Fills period's figures from lookup: each part of each chain from its
// first step with a value; nothing, or BadData without a where when a
// figure cannot be stored or lookup refuses.
Problem FillPeriod(const FactIndex& facts, const TagLookup& lookup, FiscalYear& period);

// The fact of tag a fiscal year ending on end takes, by its tag's rule,
// from an annual report, the one filed last winning; nullptr when none.
const Fact* YearFact(const FactIndex& facts, std::uint16_t tag, std::int32_t end);

// A fiscal year for each end of a fact of YearFigure's chain, oldest first,
// each named name, its figures on basis' share basis. Without a where:
// NotFound when there are none, BadData when their figures cannot be stored.
Result<std::vector<FiscalYear>> FiscalYears(const FactIndex& facts, const ShareBasis& basis, std::string_view name);
