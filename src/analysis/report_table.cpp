/*
 * Sorts reported companies by a column and lays them out as a table of aligned text. Sorting
 * reduces each company to a small comparison key, orders those keys and then moves the companies
 * into place. Layout first renders every cell, then measures the columns, drops or shortens some
 * to fit the width, and finally pads and joins the rows. Both look columns up by key and expect
 * keys that IsReportKey accepts.
 */
#include "analysis/report_table.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "platform/cp437.h"

const std::vector<std::string> DefaultTableColumns = {"file",
                                                      "name",
                                                      "current_price",
                                                      "price_to_earnings",
                                                      "dividend_yield_pct",
                                                      "price_to_book_value",
                                                      "return_on_equity_pct",
                                                      "current_ratio",
                                                      "debt_to_equity_pct"};

bool IsReportKey(std::string_view key) { return ReportColumnNamed(key).has_value(); }

void SortReported(std::vector<ReportedCompany>& companies, std::string_view key, bool descending) {
  // Each company's key once, not once per comparison: a number where it has
  // one (a figure, or the day a date names), else its text. Numbers come
  // first either way, then figures without meaning; figures that cannot be
  // computed, and dates that do not read as dates, after them.
  enum class Tier { Number, NotMeaningful, Other };
  // Text is a view into the company's own file name or record, so the companies must stay where
  // they are until the sort is done.
  struct Keyed {
    Tier Is = Tier::Other;
    double Number = 0;
    std::string_view Text = {};
    std::size_t Index = 0;
  };
  const std::optional<ReportColumn> column = ReportColumnNamed(key);
  assert(column.has_value());
  std::vector<Keyed> keyed;
  keyed.reserve(companies.size());
  for (std::size_t i = 0; i < companies.size(); ++i) {
    const ReportedCompany& c = companies[i];
    Keyed k{.Index = i};
    std::optional<double> number;
    if (column->Figure) {
      number = column->Value(c);
      // The number is left out of the key here, so price multiples without meaning are ordered by
      // file name and not by their size.
      if (number && !column->Figure->Meaningful(c.Record)) k.Is = Tier::NotMeaningful;
    } else {
      const std::string_view stored = column->Text->Stored(c.File, c.Record);
      if (column->Text->Day != nullptr) number = column->Text->Day(stored);
      // The same day written two ways goes by the file's name, not by its text.
      if (!number) k.Text = stored;
    }
    if (number && k.Is == Tier::Other) k.Is = Tier::Number, k.Number = *number;
    keyed.push_back(k);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    // The tier is compared before the direction is considered. Sorting by price to earnings in
    // descending order gives 12, 8, then a company at -5, then one with no value.
    if (a.Is != b.Is) return a.Is < b.Is;
    if (a.Is == Tier::Number && a.Number != b.Number) return descending ? a.Number > b.Number : a.Number < b.Number;
    if (const int order = a.Text.compare(b.Text); order != 0) return descending ? order > 0 : order < 0;
    // Ties go by file name, ascending in both directions; the stable sort leaves equal file names
    // in the order given.
    return companies[a.Index].File < companies[b.Index].File;
  });
  std::vector<ReportedCompany> sorted;
  sorted.reserve(companies.size());
  // Each index occurs once, so no company is moved from twice.
  for (const Keyed& k : keyed) sorted.push_back(std::move(companies[k.Index]));
  companies = std::move(sorted);
}

ReportTable FormatReportTable(std::span<const ReportedCompany> companies, std::span<const std::string> columns,
                              std::size_t width, std::string_view keep, std::string_view cutMark) {
  struct Column {
    std::string_view Key;
    ReportColumn Is;
    std::vector<std::string> Cells;  // the title first
    std::size_t Width = 0;
    bool Shown = true;
  };
  std::vector<Column> table;
  for (const std::string& key : columns) {
    const std::optional<ReportColumn> is = ReportColumnNamed(key);
    assert(is.has_value());
    Column column{key, *is, {std::string(is->Short())}};
    for (const ReportedCompany& c : companies) column.Cells.push_back(column.Is.Cell(c));
    for (const std::string& cell : column.Cells) column.Width = std::max(column.Width, DisplayWidth(cell));
    table.push_back(std::move(column));
  }

  constexpr std::size_t Gap = 2;
  constexpr std::size_t ShortestName = 10;
  // With the names as short as they may be cut.
  const auto lineWidth = [&] {
    // Gaps stand between shown columns only. A file of 8, a name of 25 and a price of 7 count as 8
    // + 2 + 10 + 2 + 7 = 29.
    std::size_t total = 0, shown = 0;
    for (const Column& column : table) {
      if (!column.Shown) continue;
      total += (shown++ > 0 ? Gap : 0) + (column.Key == "name" ? std::min(column.Width, ShortestName) : column.Width);
    }
    return total;
  };
  ReportTable out;
  if (width != 0) {
    // Drops columns from the right until the line fits. The index stops at 1, so the first column
    // always stays, as do file and keep, and the line may therefore still be wider than width.
    for (std::size_t i = table.size(); i-- > 1 && lineWidth() > width;)
      if (table[i].Key != "file" && table[i].Key != keep) table[i].Shown = false;
    // The names then take what the other columns leave, up to their whole width.
    const std::size_t used = lineWidth();
    // Guards the unsigned subtraction when the line is still too wide. In the example of 29, a
    // width of 40 leaves 11 to spare, so the name gets 21 of its 25.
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

  // Row 0 is the titles, so company n is at row n + 1 and the loop runs one past the company
  // count.
  for (std::size_t row = 0; row <= companies.size(); ++row) {
    std::string line;
    bool first = true;
    for (const Column& column : table) {
      if (!column.Shown) continue;
      const std::string& cell = column.Cells[row];
      // No cell may be wider than its column, since this unsigned subtraction would wrap to a huge
      // padding.
      const std::string padding(column.Width - DisplayWidth(cell), ' ');
      if (!first) line.append(Gap, ' ');
      first = false;
      // Figures are aligned right so their decimals line up, texts left; the titles follow their
      // column.
      line += column.Is.Figure ? padding + cell : cell + padding;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out.Text += line + '\n';
  }
  return out;
}
