#pragma once
// The share basis of an import: the splits a company's facts name or show,
// and each count or amount per share put on the basis of the latest filing,
// since a filing gives them on the basis of the day it was filed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imports/fact_index.h"

struct ShareSplit {
  std::int32_t Day = 0;           // a fact filed on this day or later is on the new basis
  double Ratio = 1;               // new shares for one old
  std::string Seen;               // for a person: the tag that names it, or the counts that show it
  std::string Form, Filed, Accn;  // the filing that names it or first shows it
};

// "4-for-1", "3-for-2", "1-for-10": a ratio as people name a split.
std::string SplitName(double ratio);

// The splits, oldest first. A fact of SplitRatioTag names one on the day
// it ends (the same split named again within 90 days counts once); where no
// fact names it, one shows where two filings give a count of
// SplitEvidenceTags for the same dates in the ratio of a split (a whole
// number of quarters, halves or thirds, not 1): it is dated the first
// filing on the new basis. Where those counts give the inverse of a named
// ratio, the ratio is read as the reverse split they show.
std::vector<ShareSplit> FindSplits(const FactIndex& facts);

class ShareBasis {
 public:
  explicit ShareBasis(const FactIndex& facts);
  std::span<const ShareSplit> Splits() const { return splits_; }
  // What fact gives on the latest basis: a count multiplied and an amount
  // per share divided by the ratio of every split dated after the day it
  // was filed; any other fact as filed.
  TagValue Value(const Fact& fact) const;

 private:
  const FactIndex& facts_;
  std::vector<ShareSplit> splits_;
};
