/*
 * Turns a company's facts into one filled record per fiscal year. FiscalYears gathers the days on
 * which annual facts of YearFigure's chain end, starts an empty period for each and hands
 * FillPeriod a lookup bound to that day. FillPeriod walks the chains, asking StepValue for one
 * step at a time, and the lookup answers through YearFact and the share basis. The period is read
 * while it is being filled, since a step may add a figure found earlier, so the order of the
 * chains counts. A refusal for one year refuses them all.
 */
#include "imports/fiscal_years.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/cp437.h"
#include "platform/text.h"
#include "record/periods.h"
#include "record/real6.h"
#include "record/record_exchange.h"

// The pointer leads into year.Found, so it must not be kept across an addition to Found or a sort
// of it.
const FigureOrigin* FoundFigure(const FiscalYear& year, std::size_t figure) {
  for (const FigureOrigin& found : year.Found)
    if (found.Figure == figure) return &found;
  return nullptr;
}

namespace {

Problem Refused(std::string what) { return {.Kind = Failure::BadData, .What = std::move(what)}; }

// The form alone does not show that a fact spans a year, hence the test of its length in days;
// both bounds are themselves allowed.
bool AnnualDuration(const Fact& fact) {
  const int days = fact.End - fact.Start;
  return IsAnnualForm(fact.Form) && !fact.Instant && days >= MinYearDays && days <= MaxYearDays;
}

bool AnnualInstant(const Fact& fact) { return IsAnnualForm(fact.Form) && fact.Instant; }

void Append(std::vector<FactOrigin>& to, std::vector<FactOrigin> facts) {
  to.insert(to.end(), std::make_move_iterator(facts.begin()), std::make_move_iterator(facts.end()));
}

// What one step gives the period: its tag's value, plus the first of Plus
// that has one, less Minus, plus PlusFigure where found.
Result<std::optional<TagValue>> StepValue(const FactIndex& facts, const TagLookup& lookup, const FactsStep& step,
                                          const FiscalYear& period) {
  Result<std::optional<TagValue>> base = lookup(facts.TagOf(step.Tag));
  if (!base.Ok() || !base.Value) return base;
  TagValue value = std::move(*base.Value);
  if (!step.Minus.empty()) {
    Result<std::optional<TagValue>> less = lookup(facts.TagOf(step.Minus));
    if (!less.Ok()) return less;
    // Without a value to subtract, or with a result below zero, the step has no value and
    // FillPeriod tries the next one: 100 less 120 gives nothing, while 100 less 100 gives 0, which
    // counts as found.
    if (!less.Value || value.Value - less.Value->Value < 0) return {};
    value.Value -= less.Value->Value;
    // Flipped rather than set: a fact already subtracted within the amount taken away ends up
    // added, as c does in a - (b - c).
    for (FactOrigin& fact : less.Value->Facts) fact.Subtracted = !fact.Subtracted;
    Append(value.Facts, std::move(less.Value->Facts));
  }
  for (std::string_view plus : step.Plus) {
    Result<std::optional<TagValue>> more = lookup(facts.TagOf(plus));
    if (!more.Ok()) return more;
    if (!more.Value) continue;
    value.Value += more.Value->Value;
    Append(value.Facts, std::move(more.Value->Facts));
    break;
  }
  // Found is asked first because a figure nothing gave is 0 in Record, just like a real zero.
  // Chains filled later than this one cannot contribute here.
  if (step.PlusFigure != nullptr)
    if (const FigureOrigin* more = FoundFigure(period, FigureIndex(step.PlusFigure))) {
      value.Value += period.Record.*step.PlusFigure;
      Append(value.Facts, more->Facts);
    }
  return {.Value = std::move(value)};
}

}  // namespace

Result<FiscalYear> EmptyPeriod(std::int32_t end, std::string_view name) {
  FiscalYear period;
  period.End = IsoDate(end);
  // Its Data Date is the record's M/D/YY of that day, which holds 1969 to 2068.
  const std::optional<std::string> dataDate = ShortDataDate(period.End);
  if (!dataDate) return {.Error = Refused("the period ending " + period.End + " lies outside the years 1969 to 2068")};
  // Cut after the conversion, when a character is one byte, so the 25 are characters and none is
  // split.
  period.Record.CompanyName = Utf8ToCp437Lossy(PrintableUtf8(name)).substr(0, 25);
  period.Record.DataDate = *dataDate;
  return {.Value = std::move(period)};
}

Problem FillPeriod(const FactIndex& facts, const TagLookup& lookup, FiscalYear& period) {
  const auto figures = Figures(period.Record);
  for (const FactsChain& chain : FactsChains()) {
    const std::size_t figure = FigureIndex(chain.Figure);
    FigureOrigin origin{figure, {}, {}};
    double total = 0;
    bool found = false;
    for (const FactsPart& part : PartsOf(chain)) {
      // Entered before its steps are tried, so a part without a value still shows in the origin,
      // with 0 and no facts.
      PartOrigin& made = origin.Parts.emplace_back(PartOrigin{std::string(part.Name), 0, {}});
      for (const FactsStep& step : part.Steps) {
        Result<std::optional<TagValue>> value = StepValue(facts, lookup, step, period);
        if (!value.Ok()) return value.Error;
        if (!value.Value) continue;
        if (std::fabs(value.Value->Value) > Real6Max)
          return Refused(std::string(step.Tag) + ": the sum for " + period.End + " is outside the six-byte range");
        made.Value = value.Value->Value;
        made.Facts = std::move(value.Value->Facts);
        found = true;
        break;
      }
      // A part without a value adds 0 and does not hold back the others: parts of 40 and nothing
      // make a found figure of 40.
      total += made.Value;
      origin.Facts.insert(origin.Facts.end(), made.Facts.begin(), made.Facts.end());
    }
    if (!found) continue;
    // Parts that each fit can still add up to more than the record's six-byte real holds, so the
    // total is tested again before it is rounded.
    if (std::fabs(total) > Real6Max)
      return Refused(std::string(RecordColumns[4 + figure].Key) + ": the sum for " + period.End +
                     " is outside the six-byte range");
    // A chain without parts of its own ran through the same loop; origin.Facts already tells all
    // of it, so the part made for it is dropped.
    if (chain.Parts.empty()) origin.Parts.clear();
    *figures[figure] = RoundToReal6(total);
    // Added at once, not after the loop, so that a PlusFigure step of a later chain can find it.
    period.Found.push_back(std::move(origin));
  }
  for (std::size_t figure = 0; figure < FigureCount; ++figure)
    if (FoundFigure(period, figure) == nullptr) period.Missing.push_back(figure);
  // Found was filled in the order of the chains; sorting by index brings it into record order,
  // which the loop above gives Missing by itself.
  std::sort(period.Found.begin(), period.Found.end(),
            [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; });
  return {};
}

const Fact* YearFact(const FactIndex& facts, std::uint16_t tag, std::int32_t end) {
  switch (facts.Rule(tag).By) {
    case Match::Year:
      return facts.Last(tag, end, AnnualDuration);
    case Match::YearEnd:
      return facts.Last(tag, end, AnnualInstant);
    case Match::AfterYear:
      return facts.EarliestFrom(tag, end, MaxDaysAfterYear, AnnualInstant);
    // A tag that matches any date is not tied to a year's end, so it gives a fiscal year no fact.
    case Match::AnyDate:
      break;
  }
  return nullptr;
}

Result<std::vector<FiscalYear>> FiscalYears(const FactIndex& facts, const ShareBasis& basis, std::string_view name) {
  const auto refused = [](std::string what, Failure kind = Failure::BadData) {
    return Result<std::vector<FiscalYear>>{.Error = {.Kind = kind, .What = std::move(what)}};
  };
  std::vector<std::int32_t> ends;
  for (const FactsChain& chain : FactsChains())
    if (chain.Figure == YearFigure)
      for (const FactsStep& step : chain.Steps)
        for (const Fact& fact : facts.Of(facts.TagOf(step.Tag)))
          if (AnnualDuration(fact)) ends.push_back(fact.End);
  // Several steps and several reports can give the same last day; unique drops only neighbours, so
  // the sort must come first. The cap below then counts years, not facts.
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  if (ends.empty())
    return refused("no fiscal year: no annual report in it gives a year's net income", Failure::NotFound);
  if (ends.size() > MaxFiscalYears) return refused("more than " + std::to_string(MaxFiscalYears) + " fiscal years");
  std::vector<FiscalYear> years;
  for (std::int32_t end : ends) {
    Result<FiscalYear> year = EmptyPeriod(end, name);
    if (!year.Ok()) return {.Error = year.Error};
    // No fact means no value, which lets FillPeriod go on to the next step, while a refusal from
    // the share basis ends the import. The lookup refers to this round's end and must not outlive
    // it.
    const TagLookup lookup = [&](std::uint16_t tag) -> Result<std::optional<TagValue>> {
      const Fact* fact = YearFact(facts, tag, end);
      if (fact == nullptr) return {};
      return {.Value = basis.Value(*fact)};
    };
    if (Problem problem = FillPeriod(facts, lookup, year.Value); problem.Kind != Failure::None)
      return {.Error = std::move(problem)};
    years.push_back(std::move(year.Value));
  }
  return {.Value = std::move(years)};
}
