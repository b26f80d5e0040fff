#include "imports/fiscal_years.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/cp437.h"
#include "platform/text.h"
#include "record/periods.h"
#include "record/real6.h"

std::optional<std::int32_t> DayOf(std::string_view text) {
  if (text.size() != 10 || text[4] != '-') return std::nullopt;
  return DataDateDay(text);
}

const FigureOrigin* FoundFigure(const FiscalYear& year, std::size_t figure) {
  for (const FigureOrigin& found : year.Found)
    if (found.Figure == figure) return &found;
  return nullptr;
}

namespace {

bool Earlier(const Fact& a, const Fact& b) {
  return std::tie(a.Tag, a.End, a.Filed, a.Accn) < std::tie(b.Tag, b.End, b.Filed, b.Accn);
}

// The facts kept, in the order the figures look them up: by tag, then by
// end, then the fact filed last at the back of the facts of one end.
class FactsByYear {
 public:
  FactsByYear(std::span<const TagRule> tags, std::vector<Fact> facts) : tags_(tags), facts_(std::move(facts)) {
    std::stable_sort(facts_.begin(), facts_.end(), Earlier);
  }

  std::uint16_t TagOf(std::string_view name) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
      if (tags_[i].Name == name) return std::uint16_t(i);
    return 0;  // never: the tags are made from the same table
  }

  // The ends of the facts of a tag, oldest first.
  std::vector<std::int32_t> Ends(std::uint16_t tag) const {
    std::vector<std::int32_t> ends;
    for (auto [at, end] = Of(tag); at != end; ++at)
      if (ends.empty() || ends.back() != at->End) ends.push_back(at->End);
    return ends;
  }

  // The fact of tag that a year ending on yearEnd takes, if any.
  const Fact* For(std::uint16_t tag, std::int32_t yearEnd) const {
    auto [from, to] = Of(tag);
    auto at = std::lower_bound(from, to, yearEnd, [](const Fact& f, std::int32_t day) { return f.End < day; });
    if (at == to) return nullptr;
    const bool after = tags_[tag].By == Match::AfterYear;
    if (at->End != yearEnd && !(after && at->End - yearEnd <= MaxDaysAfterYear)) return nullptr;
    const std::int32_t end = at->End;
    while (at + 1 != to && (at + 1)->End == end) ++at;
    return &*at;
  }

  FactOrigin Origin(const Fact& fact) const {
    return {std::string(tags_[fact.Tag].Name), fact.Value, std::string(AnnualForms[fact.Form]), IsoDate(fact.Filed),
            fact.Accn};
  }

 private:
  std::pair<std::vector<Fact>::const_iterator, std::vector<Fact>::const_iterator> Of(std::uint16_t tag) const {
    return std::equal_range(facts_.begin(), facts_.end(), tag, TagOrder{});
  }
  struct TagOrder {
    bool operator()(const Fact& f, std::uint16_t tag) const { return f.Tag < tag; }
    bool operator()(std::uint16_t tag, const Fact& f) const { return tag < f.Tag; }
  };

  std::span<const TagRule> tags_;
  std::vector<Fact> facts_;
};

// The figures of the year ending on end, or why they cannot be stored.
std::string FillYear(const FactsByYear& facts, std::int32_t end, FiscalYear& year) {
  const auto figures = Figures(year.Record);
  for (const FactsChain& chain : FactsChains()) {
    const std::size_t figure = FigureIndex(chain.Figure);
    for (const FactsStep& step : chain.Steps) {
      const Fact* base = facts.For(facts.TagOf(step.Tag), end);
      if (base == nullptr) continue;
      FigureOrigin origin{figure, {facts.Origin(*base)}};
      double value = base->Value;
      for (std::string_view plus : step.Plus)
        if (const Fact* more = facts.For(facts.TagOf(plus), end)) {
          value += more->Value;
          origin.Facts.push_back(facts.Origin(*more));
        }
      if (step.PlusFigure != nullptr)
        if (const FigureOrigin* more = FoundFigure(year, FigureIndex(step.PlusFigure))) {
          value += year.Record.*step.PlusFigure;
          origin.Facts.insert(origin.Facts.end(), more->Facts.begin(), more->Facts.end());
        }
      if (std::fabs(value) > Real6Max)
        return std::string(step.Tag) + ": the sum for " + IsoDate(end) + " is outside the six-byte range";
      *figures[figure] = RoundToReal6(value);
      year.Found.push_back(std::move(origin));
      break;
    }
  }
  for (std::size_t figure = 0; figure < FigureCount; ++figure)
    if (FoundFigure(year, figure) == nullptr) year.Missing.push_back(figure);
  std::sort(year.Found.begin(), year.Found.end(),
            [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; });
  return "";
}

}  // namespace

Result<std::vector<FiscalYear>> FiscalYears(std::span<const TagRule> tags, std::vector<Fact> kept,
                                            std::string_view name) {
  const FactsByYear facts(tags, std::move(kept));
  const auto refused = [](std::string what, Failure kind = Failure::BadData) {
    return Result<std::vector<FiscalYear>>{.Error = {.Kind = kind, .What = std::move(what)}};
  };
  std::vector<std::int32_t> ends;
  for (const FactsChain& chain : FactsChains())
    if (chain.Figure == YearFigure)
      for (const FactsStep& step : chain.Steps) {
        const std::vector<std::int32_t> more = facts.Ends(facts.TagOf(step.Tag));
        ends.insert(ends.end(), more.begin(), more.end());
      }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  if (ends.empty())
    return refused("no fiscal year: no annual report in it gives a year's net income", Failure::NotFound);
  if (ends.size() > MaxFiscalYears) return refused("more than " + std::to_string(MaxFiscalYears) + " fiscal years");
  const std::string companyName = Utf8ToCp437Lossy(PrintableUtf8(name)).substr(0, 25);
  std::vector<FiscalYear> years;
  for (std::int32_t end : ends) {
    FiscalYear& year = years.emplace_back();
    year.End = IsoDate(end);
    // Its Data Date is the record's M/D/YY of that day, which holds 1969 to 2068.
    const std::optional<std::string> dataDate = ShortDataDate(year.End);
    if (!dataDate) return refused("the fiscal year ending " + year.End + " lies outside the years 1969 to 2068");
    year.Record.CompanyName = companyName;
    year.Record.DataDate = *dataDate;
    if (std::string problem = FillYear(facts, end, year); !problem.empty()) return refused(std::move(problem));
  }
  return {.Value = std::move(years)};
}
