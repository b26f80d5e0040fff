#include "analysis/report_export.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "platform/cp437.h"
#include "record/exported_text.h"

namespace {

// The console rows of the report that hold anything: the file on the title
// row, the company on row 3, the figures on rows 7 to 21.
constexpr int LastRow = 21;

// Puts text at a 1-based column of a plain line. Where the screen would let a
// later text cover the end of an earlier one, the later one moves right past
// it with a blank between, so that no digit of a long value is lost.
void PutAt(std::string& line, int column, std::string_view text) {
  const std::size_t at = static_cast<std::size_t>(column - 1), taken = Utf8Length(line);
  line.append(taken > at ? 1 : at - taken, ' ');
  line += text;
}

std::string TrimEnd(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void WriteTextBlock(std::ostream& out, std::string_view file, const CompanyRecord& r) {
  std::vector<std::string> rows(LastRow + 1);
  rows[1] = PrintableUtf8(file);
  using namespace ReportLayout;
  std::string& company = rows[IdentRow];
  PutAt(company, NameColumn, Cp437TextToUtf8(r.CompanyName.View()));
  PutAt(company, TickerColumn, "Ticker ");
  company += Cp437TextToUtf8(r.TickerSymbol.View());
  PutAt(company, DateLabelColumn, "Data Date");
  PutAt(company, DateColumn, Cp437TextToUtf8(r.DataDate.View()));
  for (const ReportFigure& f : ReportFigures) {
    std::string& line = rows[f.Row];
    PutAt(line, LabelColumn(f), f.Label);
    const std::string value = FormatReal(*f.Value(r, Rule::Report), f.Width, 2);
    if (f.FollowsLabel)
      line += value;
    else
      PutAt(line, ValueColumn(f), value);
  }
  // The screen's runs of blank rows shrink to one blank line each.
  bool lastBlank = true;
  for (int row = 1; row <= LastRow; ++row) {
    const std::string line = TrimEnd(rows[row]);
    if (line.empty() && lastBlank) continue;
    out << line << '\n';
    lastBlank = line.empty();
  }
}

// The texts of a company with their keys, in the output's order, as UTF-8.
std::array<std::pair<std::string_view, std::string>, 4> TextsOf(std::string_view file, const CompanyRecord& r) {
  return {{{"file", PrintableUtf8(file)},
           {"name", Cp437TextToUtf8(r.CompanyName.View())},
           {"ticker", Cp437TextToUtf8(r.TickerSymbol.View())},
           {"date", Cp437TextToUtf8(r.DataDate.View())}}};
}

void WriteCsvRow(std::ostream& out, std::string_view file, const CompanyRecord& r,
                 std::span<const ExportedFigure> figures) {
  for (const auto& text : TextsOf(file, r)) out << CsvField(text.second) << ',';
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (i > 0) out << ',';
    if (const std::optional<double> value = figures[i].Value(r)) out << TwelveDigits(*value);
  }
  out << "\r\n";
}

void WriteJsonObject(std::ostream& out, std::string_view file, const CompanyRecord& r,
                     std::span<const ExportedFigure> figures) {
  out << "  {\n";
  for (const auto& [key, text] : TextsOf(file, r)) out << "    \"" << key << "\": " << JsonString(text) << ",\n";
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const std::optional<double> value = figures[i].Value(r);
    out << "    \"" << figures[i].Key << "\": " << (value ? TwelveDigits(*value) : "null")
        << (i + 1 < figures.size() ? ",\n" : "\n");
  }
  out << "  }";
}

}  // namespace

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format, std::span<const ExportedFigure> figures)
    : out_(out), format_(format), figures_(figures) {
  switch (format_) {
    case ReportFormat::Text:
      break;
    case ReportFormat::Csv:
      out_ << "file,name,ticker,date";
      for (const ExportedFigure& f : figures_) out_ << ',' << f.Key;
      out_ << "\r\n";
      break;
    case ReportFormat::Json:
      out_ << '[';
      break;
  }
}

void ReportWriter::Add(std::string_view file, const CompanyRecord& record) {
  switch (format_) {
    case ReportFormat::Text:
      if (added_ > 0) out_ << '\n';
      WriteTextBlock(out_, file, record);
      break;
    case ReportFormat::Csv:
      WriteCsvRow(out_, file, record, figures_);
      break;
    case ReportFormat::Json:
      out_ << (added_ > 0 ? ",\n" : "\n");
      WriteJsonObject(out_, file, record, figures_);
      break;
  }
  ++added_;
}

void ReportWriter::Finish() {
  if (format_ == ReportFormat::Json) out_ << (added_ > 0 ? "\n]\n" : "]\n");
}
