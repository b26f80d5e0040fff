#include "analysis/report_table.h"

#include <algorithm>
#include <array>
#include <optional>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "screen/cp437.h"

namespace {

constexpr std::string_view TextKeys[] = {"file", "name", "ticker", "date"};

// A short title for each key, so that the default columns fit 80 columns.
struct Title {
  std::string_view Key, Text;
};
constexpr std::array<Title, 30> Titles = {{
    {"file", "File"},
    {"name", "Name"},
    {"ticker", "Ticker"},
    {"date", "Date"},
    {"current_price", "Price"},
    {"price_to_earnings", "P/E"},
    {"current_dividend", "Dividend"},
    {"price_to_sales", "P/S"},
    {"dividend_yield_pct", "Yield%"},
    {"price_to_dividend", "P/D"},
    {"earnings_yield_pct", "EYield%"},
    {"price_to_book_value", "P/BV"},
    {"earnings_per_share", "EPS"},
    {"dividend_payout_ratio_pct", "Payout%"},
    {"book_value_per_share", "BV/Sh"},
    {"sales_per_share", "Sales/Sh"},
    {"profit_margin_pct", "Margin%"},
    {"return_on_investments_pct", "ROI%"},
    {"current_ratio", "Current"},
    {"return_on_equity_pct", "ROE%"},
    {"quick_ratio", "Quick"},
    {"avg_collection_period", "Collect"},
    {"fixed_asset_turnover", "FA Turn"},
    {"total_asset_turnover", "TA Turn"},
    {"market_value_millions", "Mkt $M"},
    {"reinvestment_rate_pct", "Reinv%"},
    {"inventory_turnover", "Inv Turn"},
    {"times_interest_earned", "Int Cov"},
    {"debt_to_total_assets_pct", "Debt/TA%"},
    {"debt_to_equity_pct", "D/E%"},
}};

std::string_view TitleOf(std::string_view key) {
  for (const Title& t : Titles)
    if (t.Key == key) return t.Text;
  return key;
}

const ReportFigure* FigureOf(std::string_view key) {
  for (const ReportFigure& f : ReportFigures)
    if (f.Key == key) return &f;
  return nullptr;
}

// The text a text key names, as the output shows it.
std::string TextOf(const ReportedCompany& c, std::string_view key) {
  if (key == "file") return PrintableUtf8(c.File);
  if (key == "name") return Cp437TextToUtf8(c.Record.CompanyName.View());
  if (key == "ticker") return Cp437TextToUtf8(c.Record.TickerSymbol.View());
  return Cp437TextToUtf8(c.Record.DataDate.View());
}

}  // namespace

const std::vector<std::string> DefaultTableColumns = {
    "file",          "name",        "current_price",     "price_to_earnings", "dividend_yield_pct",
    "price_to_book_value", "return_on_equity_pct", "current_ratio", "debt_to_equity_pct"};

bool IsReportKey(std::string_view key) {
  return std::find(std::begin(TextKeys), std::end(TextKeys), key) != std::end(TextKeys) || FigureOf(key) != nullptr;
}

void SortReported(std::vector<ReportedCompany>& companies, std::string_view key, bool descending) {
  const ReportFigure* figure = FigureOf(key);
  if (figure == nullptr) {
    const auto text = [key](const ReportedCompany& c) -> std::string_view {
      if (key == "file") return c.File;
      if (key == "name") return c.Record.CompanyName.View();
      if (key == "ticker") return c.Record.TickerSymbol.View();
      return c.Record.DataDate.View();
    };
    std::stable_sort(companies.begin(), companies.end(), [&](const ReportedCompany& a, const ReportedCompany& b) {
      const int order = text(a).compare(text(b));
      if (order != 0) return descending ? order > 0 : order < 0;
      return a.File < b.File;
    });
    return;
  }
  // Each value once, not once per comparison.
  std::vector<std::pair<std::optional<double>, std::size_t>> keyed;
  keyed.reserve(companies.size());
  for (std::size_t i = 0; i < companies.size(); ++i) keyed.emplace_back(figure->Value(companies[i].Record, Rule::Export), i);
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
    if (a.first && *a.first != *b.first) return descending ? *a.first > *b.first : *a.first < *b.first;
    return companies[a.second].File < companies[b.second].File;
  });
  std::vector<ReportedCompany> sorted;
  sorted.reserve(companies.size());
  for (const auto& [value, index] : keyed) sorted.push_back(std::move(companies[index]));
  companies = std::move(sorted);
}

ReportTable FormatReportTable(std::span<const ReportedCompany> companies, std::span<const std::string> columns,
                              std::size_t width, std::string_view keep, std::string_view cutMark) {
  struct Column {
    std::string_view Key;
    const ReportFigure* Figure;
    std::vector<std::string> Cells;  // the title first
    std::size_t Width = 0;
    bool Shown = true;
  };
  std::vector<Column> table;
  for (const std::string& key : columns) {
    Column column{key, FigureOf(key), {std::string(TitleOf(key))}};
    for (const ReportedCompany& c : companies) {
      if (column.Figure == nullptr) {
        column.Cells.push_back(TextOf(c, key));
      } else {
        const std::optional<double> value = column.Figure->Value(c.Record, Rule::Export);
        column.Cells.push_back(value ? FormatReal(*value, 0, 2) : "-");
      }
    }
    for (const std::string& cell : column.Cells) column.Width = std::max(column.Width, DisplayWidth(cell));
    table.push_back(std::move(column));
  }

  constexpr std::size_t Gap = 2;
  constexpr std::size_t ShortestName = 10;
  // With the names as short as they may be cut.
  const auto lineWidth = [&] {
    std::size_t total = 0, shown = 0;
    for (const Column& column : table) {
      if (!column.Shown) continue;
      total += (shown++ > 0 ? Gap : 0) + (column.Key == "name" ? std::min(column.Width, ShortestName) : column.Width);
    }
    return total;
  };
  ReportTable out;
  if (width != 0) {
    for (std::size_t i = table.size(); i-- > 1 && lineWidth() > width;)
      if (table[i].Key != "file" && table[i].Key != keep) table[i].Shown = false;
    // The names then take what the other columns leave, up to their whole width.
    const std::size_t used = lineWidth();
    std::size_t spare = width > used ? width - used : 0;
    for (Column& column : table) {
      if (column.Key != "name" || !column.Shown || column.Width <= ShortestName) continue;
      const std::size_t room = std::min(column.Width, ShortestName + spare);
      spare -= room - ShortestName;
      for (std::string& cell : column.Cells) cell = CutToWidth(cell, room, cutMark);
      column.Width = room;
    }
  }
  for (const Column& column : table)
    if (!column.Shown) out.LeftOut.emplace_back(column.Key);

  for (std::size_t row = 0; row <= companies.size(); ++row) {
    std::string line;
    bool first = true;
    for (const Column& column : table) {
      if (!column.Shown) continue;
      const std::string& cell = column.Cells[row];
      const std::string padding(column.Width - DisplayWidth(cell), ' ');
      if (!first) line.append(Gap, ' ');
      first = false;
      line += column.Figure != nullptr ? padding + cell : cell + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out.Text += line + '\n';
  }
  return out;
}
