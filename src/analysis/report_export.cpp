#include "analysis/report_export.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"

namespace {

// The console rows of the report that hold anything: the file on the title
// row, the company on row 3, the figures on rows 7 to 21.
constexpr int LastRow = 21;

// Puts text at a 1-based column of a plain line. Where the screen would let a
// later text cover the end of an earlier one, the later one moves right past
// it with a blank between, so that no digit of a long value is lost.
void PutAt(std::string& line, int column, std::string_view text) {
  std::size_t at = static_cast<std::size_t>(column - 1);
  if (line.size() > at) at = line.size() + 1;
  line.resize(at, ' ');
  line += text;
}

std::string TrimEnd(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void WriteTextBlock(std::ostream& out, std::string_view file, const CompanyRecord& r) {
  std::vector<std::string> rows(LastRow + 1);
  rows[1] = PrintableText(file);
  using namespace ReportLayout;
  std::string& company = rows[IdentRow];
  PutAt(company, NameColumn, PrintableText(r.CompanyName.View()));
  PutAt(company, TickerColumn, "Ticker ");
  company += PrintableText(r.TickerSymbol.View());
  PutAt(company, DateLabelColumn, "Data Date");
  PutAt(company, DateColumn, PrintableText(r.DataDate.View()));
  for (const ReportFigure& f : ReportFigures) {
    std::string& line = rows[f.Row];
    PutAt(line, LabelColumn(f), f.Label);
    const std::string value = FormatReal(f.Value(r).value_or(0), f.Width, 2);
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

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
void WriteCsvField(std::ostream& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << text;
    return;
  }
  out << '"';
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

// Every byte becomes the code point of its number, so that any record text
// gives valid UTF-8 JSON and the bytes can be recovered from it.
void WriteJsonString(std::ostream& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out << '"';
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F)
          out << "\\u00" << Hex[byte >> 4] << Hex[byte & 0xF];
        else
          out << c;
    }
  }
  out << '"';
}

void WriteCsvRow(std::ostream& out, std::string_view file, const CompanyRecord& r) {
  for (std::string_view text : {file, r.CompanyName.View(), r.TickerSymbol.View(), r.DataDate.View()}) {
    WriteCsvField(out, text);
    out << ',';
  }
  for (std::size_t i = 0; i < ReportFigures.size(); ++i) {
    if (i > 0) out << ',';
    if (const std::optional<double> value = ReportFigures[i].Value(r)) out << ShortestFixed(*value);
  }
  out << "\r\n";
}

void WriteJsonObject(std::ostream& out, std::string_view file, const CompanyRecord& r) {
  out << "  {\n";
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"file", file}, {"name", r.CompanyName.View()}, {"ticker", r.TickerSymbol.View()}, {"date", r.DataDate.View()}};
  for (const auto& [key, text] : texts) {
    out << "    \"" << key << "\": ";
    WriteJsonString(out, text);
    out << ",\n";
  }
  for (std::size_t i = 0; i < ReportFigures.size(); ++i) {
    const std::optional<double> value = ReportFigures[i].Value(r);
    out << "    \"" << ReportFigures[i].Key << "\": " << (value ? ShortestFixed(*value) : "null")
        << (i + 1 < ReportFigures.size() ? ",\n" : "\n");
  }
  out << "  }";
}

}  // namespace

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format) : out_(out), format_(format) {
  switch (format_) {
    case ReportFormat::Text:
      break;
    case ReportFormat::Csv:
      out_ << "file,name,ticker,date";
      for (const ReportFigure& f : ReportFigures) out_ << ',' << f.Key;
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
      WriteCsvRow(out_, file, record);
      break;
    case ReportFormat::Json:
      out_ << (added_ > 0 ? ",\n" : "\n");
      WriteJsonObject(out_, file, record);
      break;
  }
  ++added_;
}

void ReportWriter::Finish() {
  if (format_ == ReportFormat::Json) out_ << (added_ > 0 ? "\n]\n" : "]\n");
}

std::string ShortestFixed(double value) {
  // Figures come from records within the Real6 range through guarded
  // divisions, so they are always finite.
  assert(std::isfinite(value));
  // Room for the longest fixed form of any double: 309 integer digits, or
  // "0." and 323 zeros before the digits of the smallest one.
  std::array<char, 400> text;
  const std::to_chars_result end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  assert(end.ec == std::errc());
  return std::string(text.data(), end.ptr);
}

std::string PrintableText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) c = '?';
  }
  return shown;
}
