#pragma once
// The report of many companies side by side: one aligned row each, the
// columns and the order the user names by the report's keys. Pure: companies
// in, text out; reading the files and the terminal's width are the caller's.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/company_record.h"

// A company of the report and the file it came from, as the user named it.
struct ReportedCompany {
  std::string File;
  CompanyRecord Record;
};

// file, name, ticker, date, and the key of each figure in exported data.
bool IsReportKey(std::string_view key);

// By key, ascending or descending; figures that cannot be computed come last
// either way, and equal values keep the order of their files' names. Dates go
// by the day they name (DataDateDay), so that 1/5/24 comes after 12/31/23;
// those that do not read as dates follow them, by text.
void SortReported(std::vector<ReportedCompany>& companies, std::string_view key, bool descending);

// What the table shows unless told otherwise.
extern const std::vector<std::string> DefaultTableColumns;

struct ReportTable {
  std::string Text;                  // a header row and a row per company, each ending in '\n'
  std::vector<std::string> LeftOut;  // the columns that did not fit
};

// The table of companies in columns, which must be report keys. Figures have
// two decimals, and a figure that cannot be computed shows as "-". width 0
// means any width. Otherwise a line longer than width first has its names cut
// to as few as 10 columns, ending in cutMark; then columns are left out from
// the right, but never the first one, file, nor keep (the key sorted by).
ReportTable FormatReportTable(std::span<const ReportedCompany> companies, std::span<const std::string> columns,
                              std::size_t width, std::string_view keep = {}, std::string_view cutMark = "…");
