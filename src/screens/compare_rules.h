#pragma once
// What Compare Companies takes from the analysis: the table's columns, a
// figure as the table shows it, the order of --sort and the filter of
// --where. The list reaches those rules through these calls alone, so that
// it follows them wherever they are decided.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report_figures.h"
#include "platform/result.h"
#include "record/company_record.h"

// The list's columns, those of the table by default: file, name, then figures.
std::span<const std::string> CompareColumns();
// The title over a column, as the table heads it.
std::string_view CompareTitle(std::string_view key);
bool IsFigureColumn(std::string_view key);

// A figure of a company's latest period, as the table shows it.
struct ComparedFigure {
  enum class Kind {
    Number,
    NotMeaningful,  // a price multiple whose base is negative: "n/m"
    None,           // cannot be computed: "-"
  };
  Kind Is = Kind::None;
  double Value = 0;
};
ComparedFigure CompareFigure(std::string_view key, const CompanyRecord& latest);

// A company of the list: its data file, and the file's latest period unless
// the file could not be read or holds none.
struct ListedCompany {
  std::string File;
  std::optional<CompanyRecord> Latest;
};

// In --sort's order by key, ascending or descending: values first, then the
// multiples that are not meaningful, then what cannot be computed; the files
// without a period after all of them, by name. By file, every file by name.
void SortListed(std::vector<ListedCompany>& companies, std::string_view key, bool descending);

// A filter in the grammar of --where, over a company's latest period.
class CompanyFilter {
 public:
  // The filter text names, which must not be blank. Refused with Where
  // "column N" (the first character at fault, counted from 1) and What the
  // reason.
  static Result<CompanyFilter> Parse(std::string_view text);

  // Whether latest passes: a company whose figure the filter names cannot be
  // computed does not.
  bool Passes(const CompanyRecord& latest) const;

 private:
  enum class Op { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
  struct Comparison {
    ExportedFigure Figure;
    Op Is = Op::Equal;
    double Number = 0;
  };
  std::vector<Comparison> allOf_;
};
