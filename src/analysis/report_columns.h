#pragma once
// The columns of the report's csv, json and table, each by its key: the four
// texts of a company, then the figures of the figures tables; and the names
// a person may call them by. Pure.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/report_figures.h"
#include "record/company_record.h"

// A text of a reported company: the file it came from, or one of the
// record's three texts.
struct ReportText {
  enum class Bytes { FileName, CodePage };
  std::string_view Key;
  std::string_view Short;  // its title over a column of the table
  Bytes Is;
  // The text as stored: the file's name as the user gave it, or the record's code-page bytes.
  std::string_view (*Stored)(std::string_view file, const CompanyRecord& record);
  // The day a stored text names, for sorting by it; nullptr for a text that names none.
  std::optional<std::int32_t> (*Day)(std::string_view stored) = nullptr;

  // As UTF-8 for output: a file name printable, the record's texts as the
  // glyphs the screen shows for them.
  std::string Shown(std::string_view file, const CompanyRecord& record) const;
};

// file, name, ticker, date: the columns every csv and json row begins with.
extern const std::array<ReportText, 4> ReportTexts;

// A company of a report and the file it came from, as the user named it:
// its latest period, and the one before it in the file when it has one.
struct ReportedCompany {
  std::string File;
  CompanyRecord Record;
  std::optional<CompanyRecord> Before = std::nullopt;

  const CompanyRecord* PeriodBefore() const { return Before ? &*Before : nullptr; }
};

// A column by its key: a text or a figure of the report's csv.
struct ReportColumn {
  const ReportText* Text = nullptr;
  std::optional<ExportedFigure> Figure = std::nullopt;  // when it is no text

  std::string_view Key() const { return Text != nullptr ? Text->Key : Figure->Key; }
  // Its title over a column of the table.
  std::string_view Short() const { return Text != nullptr ? Text->Short : Figure->Short(); }
  // The figure of company under the csv rule; none for a text.
  std::optional<double> Value(const ReportedCompany& company) const;
  // What the table shows: the text, or the figure with two decimals, "-"
  // where it cannot be computed and "n/m" where it has no meaning.
  std::string Cell(const ReportedCompany& company) const;
};

// The column key names; none for a key of neither a text nor a figure of
// the report's csv.
std::optional<ReportColumn> ReportColumnNamed(std::string_view key);

// The column name calls, letter case ignored: its key, its title over the
// table, or another name it goes by (pe, yield, de...). A key wins over
// another column's title.
std::optional<ReportColumn> ReportColumnCalled(std::string_view name);
// The same among the figures of the report's csv and the numbers a record
// stores, as --history takes them.
std::optional<ExportedFigure> ExportedFigureCalled(std::string_view name);

// Of the names ReportColumnCalled (or, with storedNumbers, also
// ExportedFigureCalled) takes, the shortest that begins with name, or else
// the one fewest letters away from it, letter case ignored; the first of
// those in the table's order.
std::string_view NearestName(std::string_view name, bool storedNumbers = false);

// A name and the column it calls, every name of every column in the table's
// order: keys, then titles, then the other names.
struct ColumnName {
  std::string_view Name;
  const ReportColumn* Column;
};
std::span<const ColumnName> ReportColumnNames();
// Every column of the report's csv, in its order.
std::span<const ReportColumn> ReportColumns();
