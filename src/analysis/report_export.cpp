#include "analysis/report_export.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include "analysis/format_real.h"
#include "analysis/report_columns.h"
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
    std::string value = FormatReal(*f.Value(r, Rule::Report), f.Width, 2);
    if (!f.Meaningful(r))
      value =
          std::string(std::size_t(std::max(0, f.Width - int(NotMeaningful.size()))), ' ') + std::string(NotMeaningful);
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

std::vector<std::string_view> Keys(std::span<const ExportedFigure> figures) {
  std::vector<std::string_view> keys;
  for (const ReportText& text : ReportTexts) keys.push_back(text.Key);
  for (const ExportedFigure& f : figures) keys.push_back(f.Key);
  return keys;
}

}  // namespace

ReportWriter::ReportWriter(std::ostream& out, OutputFormat format, std::span<const ExportedFigure> figures)
    : out_(out), figures_(figures) {
  assert(format == OutputFormat::Text || format == OutputFormat::Csv || format == OutputFormat::Json);
  if (format != OutputFormat::Text) rows_.emplace(out, format, Keys(figures));
}

void ReportWriter::Add(std::string_view file, const CompanyRecord& record, const CompanyRecord* before) {
  if (!rows_) {
    if (added_ > 0) out_ << '\n';
    WriteTextBlock(out_, file, record);
  } else {
    for (const ReportText& text : ReportTexts) rows_->Text(text.Shown(file, record));
    for (const ExportedFigure& f : figures_) {
      if (const std::optional<double> value = f.Value(record, before))
        rows_->Number(TwelveDigits(*value));
      else
        rows_->Empty();
    }
    rows_->EndRow();
  }
  ++added_;
}

void ReportWriter::Finish() {
  if (rows_) rows_->Finish();
}
