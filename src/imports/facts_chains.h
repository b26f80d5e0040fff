#pragma once
// Which tags of a company facts file give which figure of a fiscal year: a
// table of chains, a figure's tags in the order they are tried, and the
// rules every fact of a tag must meet. The reader and the years read it.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "record/company_record.h"

// How a fact belongs to a fiscal year.
enum class Match {
  Year,       // a duration of MinYearDays to MaxYearDays that ends on the year's last day
  YearEnd,    // an instant on the year's last day
  AfterYear,  // the earliest instant 0 to MaxDaysAfterYear days after the year's last day
};
constexpr int MinYearDays = 300, MaxYearDays = 400, MaxDaysAfterYear = 200;

// One way to a figure: a tag that has a value for the year, plus each of the
// others that has one.
struct FactsStep {
  std::string_view Tag;  // us-gaap unless it names its taxonomy: "dei:..."
  Match By;
  std::span<const std::string_view> Plus = {};
  double CompanyRecord::*PlusFigure = nullptr;  // a figure of the same year, where found
};

// A figure's chain of steps: the first that has a value for the year wins,
// since filers change tags over the years.
struct FactsChain {
  double CompanyRecord::*Figure;
  std::string_view Unit;  // facts in any other unit are not read
  std::span<const FactsStep> Steps;
};

// In record order, except that a figure another one adds comes before it.
// The price is never in a facts file.
std::span<const FactsChain> FactsChains();

// A fiscal year is the end of an annual net income.
constexpr double CompanyRecord::*YearFigure = &CompanyRecord::NetIncome;

// The forms of an annual report; no other filing's facts are read.
inline constexpr std::string_view AnnualForms[] = {"10-K", "10-K/A", "20-F", "40-F", "10-KT"};

// A tag the chains read, with what its facts must be.
struct TagRule {
  std::string_view Name;  // as the chains write it
  std::string_view Taxonomy, Concept;
  std::string_view Unit;
  Match By;
};

// Each tag the chains name, once, in the order they first name it.
std::vector<TagRule> TagsRead();
