/*
 * Builds one period that ends with the latest quarter by adding and subtracting reported facts.
 * The quarter's end is found first, since both spans and every balance figure are dated from it. A
 * lookup then answers for one tag at a time, by the tag's matching rule, and is handed to
 * FillPeriod, which fills the record. For tags matched by year, SpanOf collects the facts of each
 * span, and their values and origins are merged into the year's own value.
 */
#include "imports/trailing_year.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace {

// No span of a year is made of more facts than this; a longer walk means
// the facts do not hold together.
constexpr int MaxSpanFacts = 12;

// Works on the calendar date, not by taking off 365 days. The day is cut to the earlier month's
// length: 29 February 2024 gives 28 February 2023.
std::int32_t YearBefore(std::int32_t day) {
  CivilDate date = CivilFromDays(day);
  date.Year -= 1;
  date.Day = std::min(date.Day, DaysInMonth(date.Year, date.Month));
  return DaysFromCivil(date);
}

bool AnyInstant(const Fact& fact) { return fact.Instant; }

// Goes through every chain of YearFigure, as a company may have changed tags. The comparison is
// strict, so a result is at least one day after the given day; annual forms and instants don't
// count.
std::optional<std::int32_t> LatestQuarterEnd(const FactIndex& facts, std::int32_t after) {
  std::optional<std::int32_t> latest;
  for (const FactsChain& chain : FactsChains())
    if (chain.Figure == YearFigure)
      for (const FactsStep& step : chain.Steps)
        for (const Fact& fact : facts.Of(facts.TagOf(step.Tag)))
          if (!IsAnnualForm(fact.Form) && !fact.Instant && fact.End > after)
            latest = std::max(latest.value_or(after), fact.End);
  return latest;
}

// The facts of tag that make the span from `from` to `to`: from its start,
// the longest fact that ends by its end, then the next from the day after
// that one, until one ends on its end. Where none is found, the day from
// which none is.
struct Span {
  std::vector<const Fact*> Facts;
  std::optional<std::int32_t> MissingFrom;
};

// Greedy walk. For 1 January to 30 September, a nine-month fact is taken alone; with only a
// six-month fact to 30 June, the walk goes on from 1 July and looks for the third quarter.
Span SpanOf(const FactIndex& facts, std::uint16_t tag, std::int32_t from, std::int32_t to) {
  Span span;
  std::int32_t at = from;
  for (int step = 0; step < MaxSpanFacts; ++step) {
    const Fact* longest = nullptr;
    for (const Fact& fact : facts.Of(tag))
      if (!fact.Instant && std::abs(fact.Start - at) <= SameQuarterDays && fact.End <= to + SameQuarterDays &&
          (longest == nullptr || fact.End >= longest->End))
        longest = &fact;  // of facts of one end, the one filed last comes last
    if (longest == nullptr) break;
    span.Facts.push_back(longest);
    // The end may miss the wanted day by SameQuarterDays either way, as the start may.
    if (std::abs(longest->End - to) <= SameQuarterDays) return span;
    at = longest->End + 1;
  }
  // Also reached when MaxSpanFacts facts were taken without coming to the end; the day is then the
  // one after the last of them.
  span.MissingFrom = at;
  return span;
}

}  // namespace

Result<std::optional<FiscalYear>> TrailingYear(const FactIndex& facts, const ShareBasis& basis, const FiscalYear& last,
                                               std::string_view name) {
  const std::int32_t lastEnd = DayOf(last.End).value_or(0);
  const std::optional<std::int32_t> quarterEnd = LatestQuarterEnd(facts, lastEnd);
  if (!quarterEnd) return {};
  Result<FiscalYear> trailing = EmptyPeriod(*quarterEnd, name);
  if (!trailing.Ok()) return {.Error = trailing.Error};
  trailing.Value.Trailing = true;

  // Subtracted origins are marked as such, so the list of facts still shows how the sum came
  // about.
  const auto added = [&](TagValue& value, const Span& span, bool subtracted) {
    for (const Fact* fact : span.Facts) {
      TagValue part = basis.Value(*fact);
      value.Value += subtracted ? -part.Value : part.Value;
      for (FactOrigin& origin : part.Facts) {
        origin.Subtracted = subtracted;
        value.Facts.push_back(std::move(origin));
      }
    }
  };
  const TagLookup lookup = [&](std::uint16_t tag) -> Result<std::optional<TagValue>> {
    const Fact* fact = nullptr;
    switch (facts.Rule(tag).By) {
      case Match::Year: {
        const Fact* year = YearFact(facts, tag, lastEnd);
        // A tag without a fact for the last year gives no value rather than an error; only a gap
        // in a span fails the whole period.
        if (year == nullptr) return {};
        // With a year ended 31 December 2023 and a quarter ended 30 September 2024, the first span
        // is 1 January to 30 September 2024, the second the same months of 2023. Values of 100 for
        // the year, 80 and 70 give 100 + 80 - 70 = 110.
        const std::pair<std::int32_t, std::int32_t> spans[] = {{lastEnd + 1, *quarterEnd},
                                                               {year->Start, YearBefore(*quarterEnd)}};
        TagValue value = basis.Value(*year);
        for (std::size_t i = 0; i < std::size(spans); ++i) {
          const auto [from, to] = spans[i];
          const Span span = SpanOf(facts, tag, from, to);
          if (span.MissingFrom)
            return {.Error = {.Kind = Failure::BadData,
                              .What = "--ttm: " + std::string(facts.Rule(tag).Name) + " from " + IsoDate(from) +
                                      " to " + IsoDate(to) + " is in no filing, nor are its quarters from " +
                                      IsoDate(*span.MissingFrom) + " on"}};
          added(value, span, i == 1);
        }
        return {.Value = std::move(value)};
      }
      case Match::YearEnd:
        fact = facts.Last(tag, *quarterEnd, AnyInstant);
        break;
      case Match::AfterYear:
        fact = facts.EarliestFrom(tag, *quarterEnd, MaxDaysAfterYear, AnyInstant);
        break;
      // No fact is looked up for such a tag, so it gives no value here.
      case Match::AnyDate:
        break;
    }
    if (fact == nullptr) return {};
    return {.Value = basis.Value(*fact)};
  };
  if (Problem problem = FillPeriod(facts, lookup, trailing.Value); problem.Kind != Failure::None)
    return {.Error = std::move(problem)};
  return {.Value = std::move(trailing.Value)};
}
