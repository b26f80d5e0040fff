#pragma once
// What the trend screen takes from the history: each figure's value in each
// period and its text, the change, the compound annual growth and the
// sparkline, all by the rules of --history. The screen reaches those rules
// through these calls alone, so that it follows them wherever they are decided.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report_figures.h"
#include "record/company_record.h"

struct TrendRow {
  const ReportFigure* Figure = nullptr;
  std::vector<std::optional<double>> Values;  // one per period, oldest first
  std::vector<std::string> Cells;             // the history's text of each, "-" where there is none
  std::string Change;                         // the last period against the one before: "+25.00%", "-"
  std::string Growth;                         // the compound annual growth over every period
  std::string Sparkline;                      // of the latest pictured periods, a character each
};

// A row per figure of the report, in its order, for periods (two or more);
// the sparklines picture the latest pictured periods (1 to periods.size()),
// in characters the code page has.
std::vector<TrendRow> TrendRows(std::span<const CompanyRecord> periods, std::size_t pictured);
