#pragma once
// Screening: which companies pass an expression over the figures of their
// latest period ("pe < 15 and current > 2"), the expression checked once and
// then evaluated company by company. The names, the words and the column of
// each fault are read here; the arithmetic, the comparisons and their order
// are muparser's, whose library is loaded when the first filter is made, so
// that a run without a filter never pays for it.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/report_columns.h"

// What is wrong with an expression: its first fault.
struct FilterFault {
  // Where it stands in the text as typed, 1 for the first character (a
  // character of any length in UTF-8 counts one); one past the last for a
  // text that ends too soon. 0 for a fault that is not the text's: the
  // expression library could not be loaded.
  std::size_t Column = 0;
  std::string What = {};
  std::string Nearest = {};  // for an unknown key: the known name nearest to it
};

// A checked expression, ready to be evaluated per company.
class CompanyFilter {
 public:
  CompanyFilter(CompanyFilter&&) noexcept;
  CompanyFilter& operator=(CompanyFilter&&) noexcept;
  ~CompanyFilter();

  // Whether the company's latest period satisfies the expression. A figure
  // the expression names that cannot be computed, or a price multiple
  // without meaning, fails it whatever the rest says; so does a division by
  // zero in the expression's own arithmetic.
  bool Passes(const ReportedCompany& company) const;
  // The columns the expression names, each once, in the order they first
  // appear.
  std::span<const ReportColumn> Columns() const;

 private:
  struct Compiled;
  explicit CompanyFilter(std::unique_ptr<Compiled> compiled);
  friend struct ParsedFilter ParseFilter(std::string_view text);
  std::unique_ptr<Compiled> compiled_;
};

struct [[nodiscard]] ParsedFilter {
  std::optional<CompanyFilter> Filter = std::nullopt;  // none when there is a fault
  FilterFault Fault = {};

  bool Ok() const { return Filter.has_value(); }
};

// Reads text: figures by any name ReportColumnCalled takes (keys, table
// titles such as P/E, short names such as pe), numbers, + - * / and
// parentheses, the comparisons < <= > >= == !=, and the logic words and,
// or, not (&&, ||, !), letter case ignored. not takes the whole comparison
// after it; and binds closer than or. Comparisons do not chain.
ParsedFilter ParseFilter(std::string_view text);
