#pragma once
// The columns of the report's csv, json and table, each by its key: the four
// texts of a company, then the figures of the figures table. Pure.

#include <array>
#include <cstdint>
#include <optional>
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

// A column by its key: a text or a figure of the report.
struct ReportColumn {
  const ReportText* Text = nullptr;
  const ReportFigure* Figure = nullptr;

  std::string_view Key() const { return Text != nullptr ? Text->Key : Figure->Key; }
  std::string_view Short() const { return Text != nullptr ? Text->Short : Figure->Short; }
};

// The column key names; none for a key of neither a text nor a report figure.
std::optional<ReportColumn> ReportColumnNamed(std::string_view key);
