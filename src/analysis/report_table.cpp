#include "analysis/report_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "platform/cp437.h"
#include "record/periods.h"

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

const std::vector<std::string> DefaultTableColumns = {"file",
                                                      "name",
                                                      "current_price",
                                                      "price_to_earnings",
                                                      "dividend_yield_pct",
                                                      "price_to_book_value",
                                                      "return_on_equity_pct",
                                                      "current_ratio",
                                                      "debt_to_equity_pct"};

bool IsReportKey(std::string_view key) {
  return std::find(std::begin(TextKeys), std::end(TextKeys), key) != std::end(TextKeys) || FigureOf(key) != nullptr;
}

void SortReported(std::vector<ReportedCompany>& companies, std::string_view key, bool descending) {
  // Each company's key once, not once per comparison: a number where it has
  // one (a figure, or the day a date names), else its text. Numbers come
  // first either way: figures that cannot be computed, and dates that do not
  // read as dates, after them.
  struct Keyed {
    std::optional<double> Number;
    std::string_view Text;
    std::size_t Index;
  };
  const ReportFigure* figure = FigureOf(key);
  std::vector<Keyed> keyed;
  keyed.reserve(companies.size());
  for (std::size_t i = 0; i < companies.size(); ++i) {
    const ReportedCompany& c = companies[i];
    Keyed k;
    k.Index = i;
    if (figure != nullptr) {
      k.Number = figure->Value(c.Record, Rule::Export);
    } else if (key == "file") {
      k.Text = c.File;
    } else if (key == "name") {
      k.Text = c.Record.CompanyName.View();
    } else if (key == "ticker") {
      k.Text = c.Record.TickerSymbol.View();
    } else if (const std::optional<std::int32_t> day = DataDateDay(c.Record.DataDate.View())) {
      k.Number = *day;
    } else {
      k.Text = c.Record.DataDate.View();
    }
    keyed.push_back(k);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.Number.has_value() != b.Number.has_value()) return a.Number.has_value();
    if (a.Number && *a.Number != *b.Number) return descending ? *a.Number > *b.Number : *a.Number < *b.Number;
    if (const int order = a.Text.compare(b.Text); order != 0) return descending ? order > 0 : order < 0;
    return companies[a.Index].File < companies[b.Index].File;
  });
  std::vector<ReportedCompany> sorted;
  sorted.reserve(companies.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(companies[k.Index]));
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
