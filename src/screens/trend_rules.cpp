#include "screens/trend_rules.h"

#include "analysis/history.h"

namespace {

// The figure's line of its history, without the line end: its title, a cell
// per period, the change, the growth, then the sparkline of its last
// `pictured` characters. The code page has the ASCII levels, not the blocks.
std::string HistoryLine(std::span<const CompanyRecord> periods, const ExportedFigure& figure, std::size_t& pictured) {
  const HistoryTable table = FormatHistory(periods, std::span(&figure, 1), 0, Glyphs::Ascii);
  pictured = table.Pictured;
  const std::size_t second = table.Text.find('\n') + 1;
  return table.Text.substr(second, table.Text.size() - second - 1);
}

// The words a line holds between its title and its sparkline: none of them
// holds a blank.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;) {
    const std::size_t end = text.find(' ', at);
    words.emplace_back(text.substr(at, end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(' ', end);
  }
  return words;
}

}  // namespace

std::vector<TrendRow> TrendRows(std::span<const CompanyRecord> periods, std::size_t pictured) {
  std::vector<TrendRow> rows;
  for (const ReportFigure& f : ReportFigures) {
    const ExportedFigure figure{.Key = f.Key, .Report = &f};
    TrendRow row;
    row.Figure = &f;
    for (const CompanyRecord& period : periods) row.Values.push_back(figure.Value(period));

    std::size_t all = 0;
    const std::string line = HistoryLine(periods, figure, all);
    const std::size_t title = figure.Title().size();
    std::vector<std::string> words = Words(std::string_view(line).substr(title, line.size() - title - all));
    if (words.size() == periods.size() + 2) {
      row.Growth = std::move(words.back());
      words.pop_back();
      row.Change = std::move(words.back());
      words.pop_back();
      row.Cells = std::move(words);
    }
    // The levels of the latest periods alone, as the history draws them where
    // only those fit.
    if (pictured >= periods.size()) {
      row.Sparkline = line.substr(line.size() - all);
    } else {
      std::size_t latest = 0;
      const std::string last = HistoryLine(periods.last(pictured), figure, latest);
      row.Sparkline = last.substr(last.size() - latest);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
