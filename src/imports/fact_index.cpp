/*
 * Holds the facts in one vector sorted by tag, end, day filed and accession number, so that a
 * tag's facts lie together and a date among them is found by binary search. Of gives that run,
 * EarliestFrom searches it, and Last is the same search with no days to spare. The spans and
 * pointers returned point into the index, which must outlive them.
 */
#include "imports/fact_index.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/text.h"
#include "record/periods.h"

std::optional<std::int32_t> DayOf(std::string_view text) {
  if (text.size() != 10 || text[4] != '-') return std::nullopt;
  return DataDateDay(text);
}

double FactOrigin::Basis() const {
  double value = Value;
  // Splits compound: a count of 100 after ratios 4 and 2 becomes 800, an amount of 8 per share
  // becomes 1.
  for (const AppliedSplit& split : Splits) value = split.Divides ? value / split.Ratio : value * split.Ratio;
  return value;
}

namespace {

bool Earlier(const Fact& a, const Fact& b) {
  return std::tie(a.Tag, a.End, a.Filed, a.Accn) < std::tie(b.Tag, b.End, b.Filed, b.Accn);
}

// equal_range compares in both directions, fact with tag and tag with fact, hence two overloads.
struct TagOrder {
  bool operator()(const Fact& f, std::uint16_t tag) const { return f.Tag < tag; }
  bool operator()(std::uint16_t tag, const Fact& f) const { return tag < f.Tag; }
};

}  // namespace

FactIndex::FactIndex(std::span<const TagRule> tags, std::vector<Fact> facts) : tags_(tags), facts_(std::move(facts)) {
  std::stable_sort(facts_.begin(), facts_.end(), Earlier);
}

std::uint16_t FactIndex::TagOf(std::string_view name) const {
  for (std::size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i].Name == name) return std::uint16_t(i);
  return 0;  // never: the tags are made from the same tables
}

std::span<const Fact> FactIndex::Of(std::uint16_t tag) const {
  const auto [from, to] = std::equal_range(facts_.begin(), facts_.end(), tag, TagOrder{});
  return {from, to};
}

const Fact* FactIndex::Last(std::uint16_t tag, std::int32_t end, const FactFilter& keep) const {
  return EarliestFrom(tag, end, 0, keep);
}

const Fact* FactIndex::EarliestFrom(std::uint16_t tag, std::int32_t day, int days, const FactFilter& keep) const {
  const std::span<const Fact> facts = Of(tag);
  auto at = std::lower_bound(facts.begin(), facts.end(), day, [](const Fact& f, std::int32_t d) { return f.End < d; });
  const Fact* found = nullptr;
  for (; at != facts.end() && at->End - day <= days; ++at) {
    // An end whose facts keep refuses is passed over; once one is kept, only facts of that same
    // end may replace it. With day 100 and days 5, kept facts ending on 102 and filed on 110 and
    // 120 give the later filing, and one ending on 104 is not looked at.
    if (found != nullptr && at->End != found->End) break;
    if (keep(*at)) found = &*at;  // the facts of one end come in the order they were filed
  }
  return found;
}

FactOrigin FactIndex::Origin(const Fact& fact) const {
  return {.Tag = std::string(tags_[fact.Tag].Name),
          .Value = fact.Value,
          .Form = std::string(ReportForms[fact.Form]),
          .Filed = IsoDate(fact.Filed),
          .Accn = fact.Accn,
          .Span = fact.Instant ? IsoDate(fact.End) : IsoDate(fact.Start) + " to " + IsoDate(fact.End),
          .Subtracted = false,
          .Splits = {}};
}
