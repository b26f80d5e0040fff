/*
 * Works out what a company list shows for a column key, puts the list in order and decides which
 * companies pass a typed filter. Column keys lead through the report's own column table to a
 * figure, and CompareFigure turns that figure into a number, a meaningless multiple or nothing.
 * SortListed leaves the ordering to SortReported and then regroups the rows by that same verdict.
 * Filters take a separate path: Parse walks the text once with a Cursor and collects comparisons,
 * which Passes later checks against a record. No state is kept between calls.
 */
#include "screens/compare_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <unordered_set>

#include "analysis/report_columns.h"
#include "analysis/report_table.h"

namespace {

// The multiples of the price: over negative earnings, book value, sales or
// dividend they say nothing of how dear the share is.
constexpr std::array<std::string_view, 4> PriceMultiples = {"price_to_earnings", "price_to_book_value",
                                                            "price_to_sales", "price_to_dividend"};

// The key must name a figure column, since both optionals are dereferenced unchecked; SortListed
// asks IsFigureColumn before it comes here. The reference is to what Report points at, not into
// the local column, so it stays valid after the return.
const ReportFigure& FigureOf(std::string_view key) {
  const std::optional<ReportColumn> column = ReportColumnNamed(key);
  return *column->Figure->Report;
}

// The base a multiple divides the price by, under the table's rule.
std::optional<double> BaseOf(const ReportFigure& figure, const CompanyRecord& record) {
  for (const FormulaOperand& operand : figure.Compute.Operands) {
    // The first divisor among the operands decides; a figure without one has no base and yields
    // nullopt.
    if (operand.Role != OperandRole::Divisor) continue;
    if (operand.Stored != nullptr) return record.*operand.Stored;
    return operand.Derived->Value(record, Rule::Export);
  }
  return std::nullopt;
}

bool IsPriceMultiple(std::string_view key) {
  return std::find(PriceMultiples.begin(), PriceMultiples.end(), key) != PriceMultiples.end();
}

ComparedFigure::Kind KindOf(std::string_view key, const CompanyRecord& record) { return CompareFigure(key, record).Is; }

}  // namespace

std::span<const std::string> CompareColumns() { return DefaultTableColumns; }

std::string_view CompareTitle(std::string_view key) { return ReportColumnNamed(key)->Short(); }

bool IsFigureColumn(std::string_view key) { return ReportColumnNamed(key)->Figure.has_value(); }

ComparedFigure CompareFigure(std::string_view key, const CompanyRecord& latest) {
  const ReportFigure& figure = FigureOf(key);
  const std::optional<double> value = figure.Value(latest, Rule::Export);
  if (!value) return {};
  if (IsPriceMultiple(key)) {
    const std::optional<double> base = BaseOf(figure, latest);
    // The quotient is still handed back beside the verdict: a price of 20 over a base of -2 gives
    // NotMeaningful with -10. A base of exactly 0 is not caught by this test.
    if (base && *base < 0) return {ComparedFigure::Kind::NotMeaningful, *value};
  }
  return {ComparedFigure::Kind::Number, *value};
}

void SortListed(std::vector<ListedCompany>& companies, std::string_view key, bool descending) {
  std::vector<ReportedCompany> read;
  std::vector<ListedCompany> unread;
  std::unordered_set<std::string> unreadNames;
  for (ListedCompany& c : companies) {
    if (c.Latest) {
      read.push_back({std::move(c.File), *c.Latest});
    } else if (key == "file") {
      // A file's name is there to sort by, whatever the file holds.
      unreadNames.insert(c.File);
      // The name has to be copied into the set before this move takes it. The blank record only
      // lets the file take part in the sort and is dropped again when the list is rebuilt.
      read.push_back({std::move(c.File), CompanyRecord{}});
    } else {
      unread.push_back(std::move(c));
    }
  }
  // What was read is all in the two lists now; the list it came in goes
  // before the sort makes its own copy of every company.
  std::vector<ListedCompany>().swap(companies);
  SortReported(read, key, descending);
  if (IsFigureColumn(key)) {
    // Both partitions are stable, so the sorted order survives inside each group, and the later
    // one decides the outermost split. Sorted rows 5, n/m, none, 3 become 5, none, 3, n/m here and
    // 5, 3, n/m, none after the second pass; swapping the passes would put n/m last.
    std::stable_partition(read.begin(), read.end(), [&](const ReportedCompany& c) {
      return KindOf(key, c.Record) != ComparedFigure::Kind::NotMeaningful;
    });
    std::stable_partition(read.begin(), read.end(), [&](const ReportedCompany& c) {
      return KindOf(key, c.Record) != ComparedFigure::Kind::None;
    });
  }
  // These files go by name upwards even when descending is set. Sorting by file leaves this list
  // empty.
  std::stable_sort(unread.begin(), unread.end(),
                   [](const ListedCompany& a, const ListedCompany& b) { return a.File < b.File; });
  companies.reserve(read.size() + unread.size());
  for (ReportedCompany& c : read) {
    // Looked up before the next line moves the name away.
    const bool without = unreadNames.contains(c.File);
    companies.push_back({std::move(c.File), without ? std::nullopt : std::optional(c.Record)});
  }
  for (ListedCompany& c : unread) companies.push_back(std::move(c));
}

namespace {

// A reading position in the filter text. At never passes the end of Text, which substr relies on,
// and a failed Take or Number leaves it where it was, so the caller can try something else or
// report that column.
struct Cursor {
  std::string_view Text;
  std::size_t At = 0;

  void SkipBlanks() {
    while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t')) ++At;
  }
  bool AtEnd() const { return At >= Text.size(); }
  bool Take(std::string_view token) {
    if (Text.substr(At, token.size()) != token) return false;
    At += token.size();
    return true;
  }
  std::string_view Word() {
    const std::size_t from = At;
    while (At < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[At])) || Text[At] == '_')) ++At;
    return Text.substr(from, At - from);
  }
  // Marks out the longest stretch that looks like a number, then requires from_chars to use all of
  // it, so "1.2.3" is refused. An exponent counts only when a digit follows: "2e3" is 2000, while
  // "2e" reads as 2 and leaves the "e" for the caller.
  std::optional<double> Number() {
    const std::size_t from = At;
    if (At < Text.size() && (Text[At] == '-' || Text[At] == '+')) ++At;
    const std::size_t digits = At;
    const auto isDigit = [&](std::size_t i) { return i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; };
    while (isDigit(At) || (At < Text.size() && Text[At] == '.')) ++At;
    if (At == digits) {
      At = from;
      return std::nullopt;
    }
    if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
      std::size_t exponent = At + 1;
      if (exponent < Text.size() && (Text[exponent] == '-' || Text[exponent] == '+')) ++exponent;
      if (isDigit(exponent)) {
        At = exponent;
        while (isDigit(At)) ++At;
      }
    }
    // from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const std::size_t start = Text[from] == '+' ? from + 1 : from;
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data() + start, Text.data() + At, value);
    if (error != std::errc() || end != Text.data() + At) {
      At = from;
      return std::nullopt;
    }
    return value;
  }
};

Problem FaultAt(std::size_t at, std::string what) {
  return {.Kind = Failure::Refused, .Where = "column " + std::to_string(at + 1), .What = std::move(what)};
}

}  // namespace

Result<CompanyFilter> CompanyFilter::Parse(std::string_view text) {
  // Longer operators first, so that "<=" is not read as "<".
  static constexpr std::pair<std::string_view, Op> Ops[] = {
      {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"==", Op::Equal},
      {"!=", Op::NotEqual},  {"<", Op::Less},          {">", Op::Greater},
  };
  CompanyFilter filter;
  Cursor in{text};
  for (;;) {
    in.SkipBlanks();
    const std::size_t keyAt = in.At;
    const std::string_view key = in.Word();
    if (key.empty()) return {{}, FaultAt(keyAt, "a key is expected, such as price_to_earnings")};
    const std::optional<ExportedFigure> figure = ExportedFigureNamed(key);
    if (!figure) return {{}, FaultAt(keyAt, "unknown key '" + std::string(key) + "'")};
    Comparison comparison{*figure};
    in.SkipBlanks();
    // The predicate has a side effect: the Take that matches also moves the cursor past the
    // operator, and find_if stops there.
    const auto op = std::find_if(std::begin(Ops), std::end(Ops), [&](const auto& o) { return in.Take(o.first); });
    if (op == std::end(Ops)) return {{}, FaultAt(in.At, "a comparison is expected: < <= > >= == !=")};
    comparison.Is = op->second;
    in.SkipBlanks();
    const std::size_t numberAt = in.At;
    const std::optional<double> number = in.Number();
    if (!number) return {{}, FaultAt(numberAt, "a number is expected")};
    comparison.Number = *number;
    filter.allOf_.push_back(comparison);
    in.SkipBlanks();
    if (in.AtEnd()) return {filter};
    const std::size_t joinAt = in.At;
    // A failed Take leaves the cursor in place for Word, which must read exactly "and"; "andx" is
    // refused. Word moves the cursor even then, hence the saved joinAt. After a join the loop
    // demands another key, so a trailing "and" is an error.
    if (!in.Take("&&") && in.Word() != "and") return {{}, FaultAt(joinAt, "'and' is expected")};
  }
}

bool CompanyFilter::Passes(const CompanyRecord& latest) const {
  // A filter without comparisons, as a default-constructed one is, lets every company through.
  return std::all_of(allOf_.begin(), allOf_.end(), [&](const Comparison& c) {
    const std::optional<double> value = c.Figure.Value(latest);
    // Tested before the operator, so a missing figure fails "!=" as well.
    if (!value) return false;
    switch (c.Is) {
      case Op::Less:
        return *value < c.Number;
      case Op::LessEqual:
        return *value <= c.Number;
      case Op::Greater:
        return *value > c.Number;
      case Op::GreaterEqual:
        return *value >= c.Number;
      case Op::Equal:
        return *value == c.Number;
      case Op::NotEqual:
        return *value != c.Number;
    }
    return false;
  });
}
