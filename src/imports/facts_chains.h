#pragma once
// Which tags of a company facts file give which figure of a period: a table
// of chains, a figure's tags in the order they are tried (total debt the sum
// of two parts, each with a chain of its own), the tags that put every share
// count on one basis, and the rules every fact of a tag must meet. The
// reader, the years and the trailing year read it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "record/company_record.h"

// How a fact belongs to a period.
enum class Match {
  Year,       // a duration; for a fiscal year one of MinYearDays to MaxYearDays that ends on its last day
  YearEnd,    // an instant on the period's last day
  AfterYear,  // the earliest instant 0 to MaxDaysAfterYear days after the period's last day
  AnyDate,    // an instant or a duration, dated by its end
};
constexpr int MinYearDays = 300, MaxYearDays = 400, MaxDaysAfterYear = 200;

// One way to a figure: a tag that has a value for the period, plus the first
// of Plus that has one, less Minus.
struct FactsStep {
  std::string_view Tag;  // us-gaap unless it names its taxonomy: "dei:..."
  Match By;
  std::span<const std::string_view> Plus = {};
  // A part of Tag filed on its own: the step gives nothing unless it has a
  // value and the difference is not below 0.
  std::string_view Minus = {};
  double CompanyRecord::*PlusFigure = nullptr;  // a figure of the same period, where found
};

// One part of a figure: the first of its steps that has a value wins, since
// filers change tags over the years and tag one amount several ways.
struct FactsPart {
  std::string_view Name;  // empty for a figure of one part
  std::span<const FactsStep> Steps;
};

// A figure's chain: its one part, or the parts whose sum it is.
struct FactsChain {
  double CompanyRecord::*Figure;
  std::string_view Unit;  // facts in any other unit are not read
  std::span<const FactsStep> Steps = {};
  std::span<const FactsPart> Parts = {};  // where Steps is empty
};

// In record order, except that a figure another one adds comes before it.
// The price is never in a facts file.
std::span<const FactsChain> FactsChains();

// The parts of a chain: its own, or its one part of its Steps.
std::vector<FactsPart> PartsOf(const FactsChain& chain);

// A fiscal year is the end of an annual net income.
constexpr double CompanyRecord::*YearFigure = &CompanyRecord::NetIncome;

// The forms whose facts are read: the annual reports, which give the fiscal
// years, then the quarterly ones, which give the trailing year and show
// splits between annual reports.
inline constexpr std::string_view ReportForms[] = {"10-K", "10-K/A", "20-F", "40-F", "10-KT", "10-Q", "10-Q/A"};
constexpr std::uint8_t AnnualFormCount = 5;
constexpr bool IsAnnualForm(std::uint8_t form) { return form < AnnualFormCount; }

// A split's ratio, new shares for one old, dated by its fact's end.
inline constexpr std::string_view SplitRatioTag = "StockholdersEquityNoteStockSplitConversionRatio1";
// Counts that filings on either side of a split report for the same dates,
// so that a split no fact names shows in their ratio.
inline constexpr std::string_view SplitEvidenceTags[] = {"CommonStockSharesOutstanding",
                                                         "dei:EntityCommonStockSharesOutstanding",
                                                         "WeightedAverageNumberOfSharesOutstandingBasic"};

// A tag read, with what its facts must be.
struct TagRule {
  std::string_view Name;  // as the tables write it
  std::string_view Taxonomy, Concept;
  std::string_view Unit;
  Match By;
};

// Each tag the chains and the share basis name, once, in the order they
// first name it.
std::vector<TagRule> TagsRead();

// How a split changes a tag's facts: a count is multiplied by its ratio, an
// amount per share divided by it; other units are not on a share basis.
enum class ShareBasisOf { None, Count, PerShare };
ShareBasisOf BasisOfUnit(std::string_view unit);
