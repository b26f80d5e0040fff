#include "analysis/report_columns.h"

#include "platform/cp437.h"
#include "record/periods.h"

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

std::optional<ReportColumn> ReportColumnNamed(std::string_view key) {
  for (const ReportText& text : ReportTexts)
    if (text.Key == key) return ReportColumn{.Text = &text};
  if (const ReportFigure* figure = ReportFigureNamed(key)) return ReportColumn{.Figure = figure};
  return std::nullopt;
}
