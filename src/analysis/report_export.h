#pragma once
// The report of stored companies as output for people and programs: plain
// text laid out like the report screen, CSV or JSON. Pure: records in, text to
// a stream out; finding and reading the data files is the caller's business.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "analysis/report_figures.h"
#include "record/company_record.h"
#include "record/row_writer.h"

// Writes the reports of one run company by company, so that each one is out
// before the caller reads the next file. Every format is valid UTF-8 without
// a control character but its own line ends. In CSV and JSON a figure is an
// empty field or null only where its formula divides by zero; plain text
// keeps the screen's rule and its full value, and shows a price multiple
// without meaning as "n/m".
class ReportWriter {
 public:
  // Writes what comes before the first company: the CSV header, JSON's "[".
  // format is Text, Csv or Json. figures (one or more) are the columns of
  // CSV and the members of JSON after the texts; the plain text is always
  // the whole report.
  ReportWriter(std::ostream& out, OutputFormat format, std::span<const ExportedFigure> figures = ReportFigureKeys());
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // file names the company in the output, its control characters and
  // invalid UTF-8 shown as '?'; the record's texts are shown as the glyphs
  // the screen shows for them. before is the period before record in its
  // file, which some figures compare it with; nullptr for none.
  void Add(std::string_view file, const CompanyRecord& record, const CompanyRecord* before = nullptr);
  // Writes what comes after the last company: JSON's "]".
  void Finish();

 private:
  std::ostream& out_;
  std::span<const ExportedFigure> figures_;
  std::optional<RowWriter> rows_;  // none for plain text
  int added_ = 0;
};
