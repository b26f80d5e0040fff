#pragma once
// A company's fiscal years as its facts give them: the facts kept for them,
// each year's figures from the first step of each chain that has a value,
// and where every figure came from. Reading the facts is facts_reader's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/facts_chains.h"
#include "platform/result.h"
#include "record/company_record.h"

constexpr std::size_t MaxFiscalYears = 1000;

// Days since 1970-01-01 of a date as the facts and a price history write
// it, YYYY-MM-DD; nothing for any other text or a day no calendar has.
std::optional<std::int32_t> DayOf(std::string_view text);

// A fact kept for the figures: of an annual report, under a tag read, in its
// unit, and of the length its tag's step asks for.
struct Fact {
  std::uint16_t Tag;  // in TagsRead()
  std::uint8_t Form;  // in AnnualForms
  std::int32_t End, Filed;
  double Value;
  std::string Accn;
};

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

// Where the year's figure (its index in Figures()) came from; nullptr when
// nothing gave it.
const FigureOrigin* FoundFigure(const FiscalYear& year, std::size_t figure);

// A fiscal year for each end of a fact of YearFigure's chain, oldest first,
// each named name (as the code page shows it, cut to the field), each figure
// from the first step of its chain with a fact for that year, the fact filed
// last winning. Without a where: NotFound when there are none, BadData when
// their figures cannot be stored. tags are TagsRead(), which facts' Tag
// indexes.
Result<std::vector<FiscalYear>> FiscalYears(std::span<const TagRule> tags, std::vector<Fact> facts,
                                            std::string_view name);
