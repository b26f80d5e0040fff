#pragma once
// The report of stored companies as output for people and programs: plain
// text laid out like the report screen, CSV or JSON. Pure: records in, text to
// a stream out; finding and reading the data files is the caller's business.

#include <ostream>
#include <string>
#include <string_view>

#include "company/company_record.h"

enum class ReportFormat { Text, Csv, Json };

// Writes the reports of one run company by company, so that each one is out
// before the caller reads the next file. In CSV and JSON a figure that cannot
// be computed is an empty field or null; plain text shows it as 0.00, as the
// screen does.
class ReportWriter {
 public:
  // Writes what comes before the first company: the CSV header, JSON's "[".
  ReportWriter(std::ostream& out, ReportFormat format);
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // file names the company in the output. The record's texts are bytes
  // 0-255: CSV passes them through, JSON writes each byte above 127 as the
  // code point of the same number.
  void Add(std::string_view file, const CompanyRecord& record);
  // Writes what comes after the last company: JSON's "]".
  void Finish();

 private:
  std::ostream& out_;
  ReportFormat format_;
  int added_ = 0;
};

// The shortest fixed-point text that reads back as exactly value: never an
// exponent, however large or small the value.
std::string ShortestFixed(double value);

// text with every control character (C0, DEL and C1) shown as '?', so that
// bytes from a file cannot drive the terminal the text is written to.
std::string PrintableText(std::string_view text);
