#pragma once
// The figures table: the 26 figures of the report in reading order, a row
// each with its key for exported data, its titles, where it stands on the
// report screen and its formula; and every figure a key of exported data
// names. Pure; the screen, the text, csv, json and table reports, the
// history and the command line's keys all read this table.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "analysis/ratios.h"
#include "record/company_record.h"

enum class ReportSide { Left, Right };

// What a figure counts, which decides how a person is shown it.
enum class FigureKind {
  Money,     // dollars, stored whole: revenue, net income, assets
  Count,     // shares, stored whole
  PerShare,  // dollars per share: price, dividend, earnings per share
  Ratio,     // a ratio, a percentage or days
  Millions,  // dollars in millions
};

// Where the report's texts begin, in console columns: the identification on
// row 3, and the labels and values of each side. The screen and the plain
// text output share them.
namespace ReportLayout {
constexpr int IdentRow = 3;
constexpr int NameColumn = 2, TickerColumn = 30, DateLabelColumn = 50, DateColumn = 60;
constexpr int LeftLabelColumn = 1, LeftValueColumn = 30, RightLabelColumn = 40, RightValueColumn = 70;
}  // namespace ReportLayout

struct ReportFigure {
  std::string_view Label;  // the report's title, at its full width, trailing blanks included
  std::string_view Key;    // the figure's name in exported data
  std::string_view Short;  // its title over a column of the table
  int Row;                 // console row of the report
  ReportSide Side;
  int Width;          // FormatReal's width
  bool FollowsLabel;  // drawn straight after its label, without a column of its own
  Formula Compute;
  FigureKind Kind;

  // The figure of a record under a rule: under Rule::Report it always has a
  // value, under Rule::Export none where a division by zero stands.
  std::optional<double> Value(const CompanyRecord& record, Rule rule) const { return Compute.Value(record, rule); }
  // The label without its padding.
  std::string_view Title() const { return Label.substr(0, Label.find_last_not_of(' ') + 1); }
};

extern const std::array<ReportFigure, 26> ReportFigures;

// The figure of the report key names; nullptr for any other key.
const ReportFigure* ReportFigureNamed(std::string_view key);

constexpr int LabelColumn(const ReportFigure& f) {
  return f.Side == ReportSide::Left ? ReportLayout::LeftLabelColumn : ReportLayout::RightLabelColumn;
}
// Meaningless for a figure that follows its label.
constexpr int ValueColumn(const ReportFigure& f) {
  return f.Side == ReportSide::Left ? ReportLayout::LeftValueColumn : ReportLayout::RightValueColumn;
}

// A figure by its key in exported data, under the csv rule: one of the
// report's, or one of the sixteen numbers a record stores (the columns of an
// exported record, which always have a value).
struct ExportedFigure {
  std::string_view Key;
  const ReportFigure* Report = nullptr;  // nullptr for a stored number
  std::size_t Stored = 0;                // the stored number's index in Figures()

  std::optional<double> Value(const CompanyRecord& record) const;
  // What a person reads: the report's title, else the stored number's.
  std::string_view Title() const;
  FigureKind Kind() const;
};

// The report's figures in its order: the figures of its csv and json.
std::span<const ExportedFigure> ReportFigureKeys();

// The figure key names, among the report's and then the stored numbers.
std::optional<ExportedFigure> ExportedFigureNamed(std::string_view key);
