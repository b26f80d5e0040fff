#pragma once
// The report of many companies side by side: one aligned row each, the
// columns and the order the user names by the report's keys. Pure: companies
// in, text out; reading the files and the terminal's width are the caller's.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report_columns.h"
#include "record/company_record.h"

// file, name, ticker, date, and the key of each figure of the report's csv.
bool IsReportKey(std::string_view key);

// By key, ascending or descending; a price multiple without meaning comes
// after the figures that have one, and figures that cannot be computed come
// last, either way; equal values, and those without meaning, keep the order
// of their files' names. Dates go by the day they name (DataDateDay), so
// that 1/5/24 comes after 12/31/23; those that do not read as dates follow
// them, by text.
void SortReported(std::vector<ReportedCompany>& companies, std::string_view key, bool descending);

// What the table shows unless told otherwise.
extern const std::vector<std::string> DefaultTableColumns;

struct ReportTable {
  std::string Text;                  // a header row and a row per company, each ending in '\n'
  std::vector<std::string> LeftOut;  // the columns that did not fit
};

// The table of companies in columns, which must be report keys. Each cell
// is its column's Cell: figures have two decimals, a figure that cannot be
// computed shows as "-" and one without meaning as "n/m". width 0
// means any width. Otherwise a line longer than width first has its names cut
// to as few as 10 columns, ending in cutMark; then columns are left out from
// the right, but never the first one, file, nor keep (the key sorted by).
ReportTable FormatReportTable(std::span<const ReportedCompany> companies, std::span<const std::string> columns,
                              std::size_t width, std::string_view keep = {}, std::string_view cutMark = "…");
