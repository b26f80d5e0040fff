#include "analysis/report_columns.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "analysis/format_real.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "record/periods.h"
#include "record/record_exchange.h"

namespace {

using R = const CompanyRecord&;
using Bytes = ReportText::Bytes;

}  // namespace

const std::array<ReportText, 4> ReportTexts = {{
    {"file", "File", Bytes::FileName, [](std::string_view file, R) { return file; }},
    {"name", "Name", Bytes::CodePage, [](std::string_view, R r) { return r.CompanyName.View(); }},
    {"ticker", "Ticker", Bytes::CodePage, [](std::string_view, R r) { return r.TickerSymbol.View(); }},
    // A date goes by the day it names, so that 1/5/24 comes after 12/31/23.
    {"date", "Date", Bytes::CodePage, [](std::string_view, R r) { return r.DataDate.View(); }, DataDateDay},
}};

std::string ReportText::Shown(std::string_view file, const CompanyRecord& record) const {
  const std::string_view stored = Stored(file, record);
  return Is == Bytes::FileName ? PrintableUtf8(stored) : Cp437TextToUtf8(stored);
}

std::optional<double> ReportColumn::Value(const ReportedCompany& company) const {
  if (!Figure) return std::nullopt;
  return Figure->Value(company.Record, company.PeriodBefore());
}

std::string ReportColumn::Cell(const ReportedCompany& company) const {
  if (Text != nullptr) return Text->Shown(company.File, company.Record);
  const std::optional<double> value = Value(company);
  if (!value) return "-";
  return Figure->Meaningful(company.Record) ? FormatReal(*value, 0, 2) : std::string(NotMeaningful);
}

std::span<const ReportColumn> ReportColumns() {
  static const std::vector<ReportColumn> columns = [] {
    std::vector<ReportColumn> all;
    for (const ReportText& text : ReportTexts) all.push_back({.Text = &text});
    for (const ExportedFigure& figure : ReportFigureKeys()) all.push_back({.Figure = figure});
    return all;
  }();
  return columns;
}

std::optional<ReportColumn> ReportColumnNamed(std::string_view key) {
  for (const ReportColumn& column : ReportColumns())
    if (column.Key() == key) return column;
  return std::nullopt;
}

std::span<const ColumnName> ReportColumnNames() {
  static const std::vector<ColumnName> names = [] {
    std::vector<ColumnName> all;
    for (const ReportColumn& column : ReportColumns()) all.push_back({column.Key(), &column});
    for (const ReportColumn& column : ReportColumns())
      if (!EqualIgnoringCase(column.Short(), column.Key())) all.push_back({column.Short(), &column});
    for (const ReportColumn& column : ReportColumns())
      if (column.Figure)
        for (std::string_view alias : column.Figure->Aliases())
          if (!alias.empty()) all.push_back({alias, &column});
    return all;
  }();
  return names;
}

namespace {

// The stored numbers' keys, which --history takes beside the csv's figures.
const std::vector<ExportedFigure>& StoredNumbers() {
  static const std::vector<ExportedFigure> stored = [] {
    std::vector<ExportedFigure> all;
    for (const RecordColumn& column : RecordColumns)
      if (column.Is == RecordColumn::Kind::Number) all.push_back(*ExportedFigureNamed(column.Key));
    return all;
  }();
  return stored;
}

// Whether a name holds only what a key does: letters, digits and _.
bool KeyLike(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum((unsigned char)c) != 0 || c == '_'; });
}

}  // namespace

std::optional<ReportColumn> ReportColumnCalled(std::string_view name) {
  // The names list keys first, so a key is found before a title spelled alike.
  for (const ColumnName& called : ReportColumnNames())
    if (EqualIgnoringCase(called.Name, name)) return *called.Column;
  return std::nullopt;
}

std::optional<ExportedFigure> ExportedFigureCalled(std::string_view name) {
  // A stored number's key (dividend, inventory) wins over a figure's title.
  for (const ExportedFigure& stored : StoredNumbers())
    if (EqualIgnoringCase(stored.Key, name)) return stored;
  const std::optional<ReportColumn> column = ReportColumnCalled(name);
  if (column && column->Figure) return column->Figure;
  return std::nullopt;
}

std::string_view NearestName(std::string_view name, bool storedNumbers) {
  std::string_view nearest;
  std::size_t best = SIZE_MAX;
  // A name cut short is nearest the shortest name it begins, before any
  // that takes fewer changes: "cur" is the current ratio, not EPS.
  bool begins = false;
  const std::string lowered = LowerCased(name);
  const auto consider = [&](std::string_view candidate) {
    const bool prefix =
        !name.empty() && candidate.size() > name.size() && EqualIgnoringCase(candidate.substr(0, name.size()), name);
    // Letters are what people mistype, so of names as near a key-like one
    // wins: "pee" is pe, not P/E.
    const std::size_t d = 2 * (prefix ? candidate.size() - name.size() : EditDistance(lowered, LowerCased(candidate))) +
                          (KeyLike(candidate) ? 0 : 1);
    if ((prefix && !begins) || (prefix == begins && d < best)) best = d, nearest = candidate, begins = prefix;
  };
  for (const ColumnName& called : ReportColumnNames())
    if (!storedNumbers || called.Column->Figure) consider(called.Name);
  if (storedNumbers)
    for (const ExportedFigure& stored : StoredNumbers()) consider(stored.Key);
  return nearest;
}
