#include "imports/share_splits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/text.h"

namespace {

// Counts are rounded to thousands and more in filings: two ratios this close
// are one.
constexpr double SameRatio = 0.01;
// The splits people make: a whole number of new shares for one, two, three
// or four old ones, and the reverse. A count restated for any other reason
// than a split rarely lands on one of these.
constexpr int MaxOldShares = 4;
constexpr double LeastSplit = 1.2, MostSplit = 1000;
// A split named again within this many days is the same split; counts that
// show a split this close to a named one show that one.
constexpr int SameSplitDays = 90, NamedDaySlack = 31;
// A named split's day, before counts narrow it.
constexpr std::pair<std::int32_t, std::int32_t> Unbounded = {-(1 << 30), 1 << 30};

bool Near(double a, double b) { return std::fabs(a / b - 1) <= SameRatio; }

// The new and old shares of a ratio, when it is one people split by.
std::optional<std::pair<int, int>> SplitShares(double ratio) {
  if (!(ratio > 0)) return std::nullopt;
  const bool reverse = ratio < 1;
  const double more = reverse ? 1 / ratio : ratio;
  if (more < LeastSplit || more > MostSplit) return std::nullopt;
  for (int old = 1; old <= MaxOldShares; ++old) {
    const double shares = std::round(more * old);
    if (std::fabs(more * old - shares) <= SameRatio / 2 * more * old) {
      const int whole = int(shares);
      return reverse ? std::pair{old, whole} : std::pair{whole, old};
    }
  }
  return std::nullopt;
}

std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A split shown by counts, while its window is not yet narrowed by others.
struct Seen {
  std::int32_t Lo, Hi;  // filed on the old basis, filed on the new
  double Ratio;
  std::string What;
  const Fact* NewBasis;
};

// Pairs of filings that give a count for the same dates in a split's ratio.
std::vector<Seen> CountsInRatio(const FactIndex& facts) {
  std::vector<Seen> seen;
  for (std::string_view name : SplitEvidenceTags) {
    const std::span<const Fact> all = facts.Of(facts.TagOf(name));
    std::vector<const Fact*> counts;
    for (const Fact& f : all)
      if (f.Value > 0) counts.push_back(&f);
    std::stable_sort(counts.begin(), counts.end(), [](const Fact* a, const Fact* b) {
      return std::tie(a->Instant, a->Start, a->End, a->Filed) < std::tie(b->Instant, b->Start, b->End, b->Filed);
    });
    for (std::size_t i = 1; i < counts.size(); ++i) {
      const Fact &before = *counts[i - 1], &after = *counts[i];
      if (std::tie(before.Instant, before.Start, before.End) != std::tie(after.Instant, after.Start, after.End) ||
          before.Filed == after.Filed)
        continue;
      const auto shares = SplitShares(after.Value / before.Value);
      if (!shares) continue;
      const FactOrigin origin = facts.Origin(after);
      seen.push_back({before.Filed, after.Filed, double(shares->first) / shares->second,
                      "shown by " + origin.Tag + " for " + origin.Span + ": " + Shortest(before.Value) + " filed " +
                          IsoDate(before.Filed) + ", " + Shortest(after.Value) + " filed " + origin.Filed,
                      &after});
    }
  }
  // The narrowest windows first: they date a split best, and a wide one may
  // span two splits.
  std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.Hi - a.Lo < b.Hi - b.Lo; });
  return seen;
}

// A split while it is found: named by a fact, or shown by counts.
struct Found {
  ShareSplit Split;
  bool Named;
  std::int32_t Lo, Hi;  // of counts that show it: filed on the old basis, on the new
};

bool Within(const Found& found, const Seen& seen) {
  if (found.Named) return seen.Lo - NamedDaySlack < found.Split.Day && found.Split.Day <= seen.Hi + NamedDaySlack;
  return found.Lo < seen.Hi && seen.Lo < found.Hi;
}

// Narrows a split to what counts that show it say of its day.
void Narrow(Found& found, const Seen& seen) {
  found.Lo = std::max(found.Lo, seen.Lo);
  found.Hi = std::min(found.Hi, seen.Hi);
  found.Split.Day = std::clamp(found.Split.Day, found.Lo + 1, std::max(found.Lo + 1, found.Hi));
}

}  // namespace

std::string SplitName(double ratio) {
  if (const auto shares = SplitShares(ratio))
    return std::to_string(shares->first) + "-for-" + std::to_string(shares->second);
  return Shortest(ratio) + "-for-1";
}

std::vector<ShareSplit> FindSplits(const FactIndex& facts) {
  std::vector<Found> found;
  for (const Fact& fact : facts.Of(facts.TagOf(SplitRatioTag))) {
    if (!(fact.Value > 0) || Near(fact.Value, 1) || fact.Value > MostSplit || fact.Value < 1 / MostSplit) continue;
    const auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) {
      return Near(f.Split.Ratio, fact.Value) && std::abs(f.Split.Day - fact.End) <= SameSplitDays;
    });
    if (same != found.end()) continue;  // the facts come by end: the first names the day
    const FactOrigin origin = facts.Origin(fact);
    found.push_back({{fact.End, fact.Value, origin.Tag, origin.Form, origin.Filed, origin.Accn},
                     true,
                     Unbounded.first,
                     Unbounded.second});
  }
  for (const Seen& seen : CountsInRatio(facts)) {
    std::vector<Found*> within;
    double ratio = 1;
    for (Found& f : found)
      if (Within(f, seen)) {
        within.push_back(&f);
        ratio *= f.Split.Ratio;
      }
    if (Near(seen.Ratio, ratio)) {
      if (within.size() == 1) Narrow(*within[0], seen);
    } else if (within.size() == 1 && within[0]->Named && Near(seen.Ratio, 1 / ratio)) {
      // The tag's ratio says nothing of the way a split goes: the counts do.
      Found& named = *within[0];
      named.Split.Seen += " of " + Shortest(named.Split.Ratio) + ", a reverse split as the counts show";
      named.Split.Ratio = 1 / named.Split.Ratio;
      Narrow(named, seen);
    } else if (within.empty()) {
      const FactOrigin origin = facts.Origin(*seen.NewBasis);
      found.push_back(
          {{seen.Hi, seen.Ratio, seen.What, origin.Form, origin.Filed, origin.Accn}, false, seen.Lo, seen.Hi});
    }
  }
  std::vector<ShareSplit> splits;
  for (Found& f : found) {
    f.Split.Seen =
        SplitName(f.Split.Ratio) + " split " + (f.Named ? "on " : "by ") + IsoDate(f.Split.Day) + ", " + f.Split.Seen;
    splits.push_back(std::move(f.Split));
  }
  std::stable_sort(splits.begin(), splits.end(),
                   [](const ShareSplit& a, const ShareSplit& b) { return a.Day < b.Day; });
  return splits;
}

ShareBasis::ShareBasis(const FactIndex& facts) : facts_(facts), splits_(FindSplits(facts)) {}

TagValue ShareBasis::Value(const Fact& fact) const {
  FactOrigin origin = facts_.Origin(fact);
  const ShareBasisOf basis = BasisOfUnit(facts_.Rule(fact.Tag).Unit);
  if (basis != ShareBasisOf::None)
    for (const ShareSplit& split : splits_)
      if (split.Day > fact.Filed)
        origin.Splits.push_back({.Ratio = split.Ratio,
                                 .Divides = basis == ShareBasisOf::PerShare,
                                 .Day = IsoDate(split.Day),
                                 .Seen = split.Seen,
                                 .Form = split.Form,
                                 .Filed = split.Filed,
                                 .Accn = split.Accn});
  const double value = origin.Basis();
  return {value, {std::move(origin)}};
}
