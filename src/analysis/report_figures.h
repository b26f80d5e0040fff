#pragma once
// The figures table: the 26 figures of the report in reading order, a row
// each with its key for exported data, its titles, where it stands on the
// report screen and its formula; the figures screeners need beyond them,
// some of which compare a period with the one before; and every figure a
// key of exported data names. Pure; the screen, the text, csv, json and
// table reports, the history, screening and the command line's keys all
// read these tables.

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
  FigureKind Kind;
  int Row;  // console row of the report
  ReportSide Side;
  int Width;          // FormatReal's width
  bool FollowsLabel;  // drawn straight after its label, without a column of its own
  Formula Compute;
  // What people also call it, besides its key and short title.
  std::array<std::string_view, 2> Aliases = {};
  // A price over a base (earnings, book value, sales or dividend, the
  // formula's divisor): a base below zero gives a number without meaning.
  bool PriceMultiple = false;

  // The figure of a record under a rule: under Rule::Report it always has a
  // value, under Rule::Export none where a division by zero stands.
  std::optional<double> Value(const CompanyRecord& record, Rule rule) const { return Compute.Value(record, rule); }
  // The label without its padding.
  std::string_view Title() const { return Label.substr(0, Label.find_last_not_of(' ') + 1); }
  // False only for a price multiple whose base is below zero; its number
  // is still computed, and exported data keeps it.
  bool Meaningful(const CompanyRecord& record) const;
};

extern const std::array<ReportFigure, 26> ReportFigures;

// What the text report and the table show for a figure without meaning.
constexpr std::string_view NotMeaningful = "n/m";

// The figure of the report key names; nullptr for any other key.
const ReportFigure* ReportFigureNamed(std::string_view key);

constexpr int LabelColumn(const ReportFigure& f) {
  return f.Side == ReportSide::Left ? ReportLayout::LeftLabelColumn : ReportLayout::RightLabelColumn;
}
// Meaningless for a figure that follows its label.
constexpr int ValueColumn(const ReportFigure& f) {
  return f.Side == ReportSide::Left ? ReportLayout::LeftValueColumn : ReportLayout::RightValueColumn;
}

// A figure of a company's latest period that the report screen does not
// show, from that period and, for those that need it, the one before it in
// the company's file.
struct ScreenerFigure {
  std::string_view Title;  // what the history and --help call it
  std::string_view Key;    // its name in exported data
  std::string_view Short;  // its title over a column of the table
  FigureKind Kind;
  std::array<std::string_view, 2> Aliases;
  // None where it cannot be computed; before is nullptr for a company of
  // one period.
  std::optional<double> (*Compute)(const CompanyRecord& latest, const CompanyRecord* before);
};

extern const std::array<ScreenerFigure, 5> ScreenerFigures;

// A figure by its key in exported data, under the csv rule: one of the
// report's, one of the screeners', or one of the sixteen numbers a record
// stores (the columns of an exported record, which always have a value).
struct ExportedFigure {
  std::string_view Key;
  const ReportFigure* Report = nullptr;      // set for one of the report's
  const ScreenerFigure* Screener = nullptr;  // set for one of the screeners'
  std::size_t Stored = 0;                    // otherwise the stored number's index in Figures()

  // The figure of record, a company's period; before is the period before
  // it in the same file, nullptr for none.
  std::optional<double> Value(const CompanyRecord& record, const CompanyRecord* before = nullptr) const;
  // The report's rule for price multiples; every other figure is meaningful.
  bool Meaningful(const CompanyRecord& record) const { return Report == nullptr || Report->Meaningful(record); }
  // What a person reads: the figure's title, else the stored number's.
  std::string_view Title() const;
  FigureKind Kind() const;
  // Over a column of the table: the short title, else the key.
  std::string_view Short() const;
  // The other names people call it by.
  std::span<const std::string_view> Aliases() const;
};

// The figures of the report's csv and json: the report's in its order, then
// the screeners'.
std::span<const ExportedFigure> ReportFigureKeys();

// The figure key names, among the report's, the screeners' and then the
// stored numbers.
std::optional<ExportedFigure> ExportedFigureNamed(std::string_view key);
