#pragma once
// The trailing twelve months after a company's last fiscal year, from the
// quarterly reports that end later: each figure of the income statement the
// year's, plus this year's year to date, less last year's; the balance
// sheet and the shares as of the latest quarter's end.

#include <cstdint>
#include <optional>
#include <string_view>

#include "imports/fact_index.h"
#include "imports/fiscal_years.h"
#include "imports/share_splits.h"
#include "platform/result.h"

// How far apart two ends of the same quarter may lie, a year apart or at a
// year's start: a year of 52 or 53 weeks ends on a weekday, not a date.
constexpr int SameQuarterDays = 7;

// The period after last (the latest fiscal year), dated the latest end of a
// duration of YearFigure's chain in a quarterly report after last's end;
// nothing when there is none. Each figure of a duration from the tag that
// gives it for last: last's value + the span from last's end to the
// quarter's end − the span of the year before (its start last's start, its
// end a year before the quarter's), each span one fact or the facts of its
// quarters, starts and ends matched within SameQuarterDays. Other figures
// are the facts of the quarter's end, of any report read. BadData, naming
// the tag and what is missing, where a span has neither.
Result<std::optional<FiscalYear>> TrailingYear(const FactIndex& facts, const ShareBasis& basis, const FiscalYear& last,
                                               std::string_view name);
