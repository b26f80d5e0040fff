#pragma once
// The facts kept of a company facts file, found by tag and date, and what a
// figure says of where it came from. Which facts a period takes is the
// years' and the trailing year's; the share basis is share_splits'.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/facts_chains.h"

// Days since 1970-01-01 of a date as the facts write it, YYYY-MM-DD; nothing
// for any other text or a day no calendar has.
std::optional<std::int32_t> DayOf(std::string_view text);

// A fact kept: of a form read, under a tag read, in its unit, of the kind
// (instant or duration) its tag's rule asks for.
struct Fact {
  std::uint16_t Tag;  // in TagsRead()
  std::uint8_t Form;  // in ReportForms
  bool Instant;
  std::int32_t Start;  // of a duration; the end for an instant
  std::int32_t End, Filed;
  double Value;
  std::string Accn;
};

// A split applied to a fact filed before it.
struct AppliedSplit {
  double Ratio = 1;               // new shares for one old
  bool Divides = false;           // an amount per share is divided by the ratio, a count multiplied
  std::string Day;                // YYYY-MM-DD: a fact filed on it or later is on the new basis
  std::string Seen;               // how it is known, for a person: the tag that names it or the counts that show it
  std::string Form, Filed, Accn;  // the filing that names it or first shows it
};

// One fact a figure was read from, as the filing gives it.
struct FactOrigin {
  std::string Tag;    // "NetIncomeLoss" (us-gaap), "dei:EntityCommonStockSharesOutstanding"; for a price, its source
  double Value = 0;   // as filed
  std::string Form;   // "10-K"
  std::string Filed;  // YYYY-MM-DD
  std::string Accn;   // the filing's accession number
  std::string Span;   // "2024-02-01 to 2024-10-31", or an instant's day
  bool Subtracted = false;
  std::vector<AppliedSplit> Splits;  // oldest first

  // The value on the share basis of the latest filing: after its splits.
  double Basis() const;
};

// What a tag gives a period: its value and the facts it is made of.
struct TagValue {
  double Value = 0;
  std::vector<FactOrigin> Facts;
};

using FactFilter = std::function<bool(const Fact&)>;

class FactIndex {
 public:
  // tags are TagsRead(), which the facts' Tag indexes.
  FactIndex(std::span<const TagRule> tags, std::vector<Fact> facts);

  std::uint16_t TagOf(std::string_view name) const;
  const TagRule& Rule(std::uint16_t tag) const { return tags_[tag]; }
  // The facts of tag, by end, then by day filed, then by accession number.
  std::span<const Fact> Of(std::uint16_t tag) const;
  // Of the facts of tag that end on end and that keep takes, the one filed last.
  const Fact* Last(std::uint16_t tag, std::int32_t end, const FactFilter& keep) const;
  // Of the facts of tag that keep takes and that end 0 to days after day,
  // the one filed last of those that end first.
  const Fact* EarliestFrom(std::uint16_t tag, std::int32_t day, int days, const FactFilter& keep) const;
  // Where fact came from, before any split.
  FactOrigin Origin(const Fact& fact) const;

 private:
  std::span<const TagRule> tags_;
  std::vector<Fact> facts_;
};
