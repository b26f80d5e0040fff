#include "imports/price_history.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "imports/checked_rows.h"
#include "imports/csv_rows.h"
#include "imports/number_cell.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "record/periods.h"

namespace {

// The columns a price history must have, by name in any letter case.
constexpr std::string_view DateColumn = "Date", CloseColumn = "Close";

std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (EqualIgnoringCase(header[i], name)) return i;
  return std::nullopt;
}

// Each row of a price history, checked as it comes; reading stops at the
// first problem.
class PriceRows {
 public:
  PriceRows(std::string_view source, PriceHistory& out) : source_(PrintableUtf8(source)), out_(out) {}

  bool Take(long line, const std::vector<std::string>& cells) {
    if (!dateAt_) return Header(line, cells);
    if (CsvRows::AllEmpty(cells)) return true;
    if (cells.size() != width_)
      return Refuse(line, "", std::to_string(cells.size()) + " cells where the header has " + std::to_string(width_));
    if (out_.Closes.size() == MaxImportRows)
      return Refuse(line, "", "more than " + std::to_string(MaxImportRows) + " rows");
    const std::string& date = cells[*dateAt_];
    // The dates a Data Date reads as, so that a download a spreadsheet saved
    // reads as it is.
    const std::optional<std::int32_t> day = DataDateDay(date);
    if (!day) return Refuse(line, DateColumn, Shown(date) + " is not a date (YYYY-MM-DD or M/D/YYYY)");
    const std::string& close = cells[*closeAt_];
    // Downloads give a day the market did not close, or whose close is not
    // known, as an empty or null close.
    if (const std::string_view closed = Trimmed(close); closed.empty() || EqualIgnoringCase(closed, "null")) {
      ++out_.Skipped;
      return true;
    }
    const NumberCell price = ReadNumberCell(close);
    if (!price.Value) return Refuse(line, CloseColumn, Shown(close) + " " + std::string(price.Problem));
    if (*price.Value <= 0) return Refuse(line, CloseColumn, Shown(close) + " is not a price above 0");
    out_.Closes.push_back({*day, *price.Value, line});
    return true;
  }

  // The problem of the history, which ends its reading.
  bool Refuse(long line, std::string_view column, const std::string& what) {
    out_.Error = ImportProblem(source_, line, column, what);
    return false;
  }

  bool HeaderRead() const { return dateAt_.has_value(); }

 private:
  bool Header(long line, const std::vector<std::string>& cells) {
    dateAt_ = ColumnOf(cells, DateColumn);
    closeAt_ = ColumnOf(cells, CloseColumn);
    width_ = cells.size();
    if (dateAt_ && closeAt_) return true;
    return Refuse(line, "",
                  "no column named " + std::string(!dateAt_ ? DateColumn : CloseColumn) +
                      " in the header: a price history needs Date and Close");
  }

  std::string source_;
  PriceHistory& out_;
  std::optional<std::size_t> dateAt_, closeAt_;
  std::size_t width_ = 0;
};

}  // namespace

PriceHistory ReadPrices(std::string_view source, const ByteSource& input) {
  PriceHistory read;
  PriceRows prices(source, read);
  InputBytes bytes(input);
  const bool any = bytes.FirstContent().has_value();
  CsvRows rows([&prices](long line, std::vector<std::string>& cells) { return prices.Take(line, cells); });
  rows.FeedAll(bytes);
  if (const std::string shortfall = bytes.Shortfall(); !shortfall.empty()) {
    prices.Refuse(0, "", shortfall);
  } else if (read.Ok() && rows.Stopped()) {
    prices.Refuse(rows.Stopped()->Line, "", rows.Stopped()->What);
  } else if (read.Ok() && !any) {
    prices.Refuse(0, "", "is empty");
  } else if (read.Ok() && !prices.HeaderRead()) {
    prices.Refuse(0, "", "no header row");
  }
  std::stable_sort(read.Closes.begin(), read.Closes.end(),
                   [](const DailyClose& a, const DailyClose& b) { return a.Day < b.Day; });
  for (std::size_t i = 1; read.Ok() && i < read.Closes.size(); ++i) {
    const DailyClose &before = read.Closes[i - 1], &close = read.Closes[i];
    if (close.Day == before.Day && close.Close != before.Close)
      prices.Refuse(std::max(close.Line, before.Line), DateColumn,
                    IsoDate(close.Day) + " is also on line " + std::to_string(std::min(close.Line, before.Line)) +
                        " with another close");
  }
  if (!read.Ok()) read.Closes.clear();
  return read;
}

void SetPrice(FiscalYear& year, double price, std::string origin) {
  const std::size_t figure = FigureIndex(&CompanyRecord::StockPrice);
  year.Record.StockPrice = price;
  year.Missing.erase(std::remove(year.Missing.begin(), year.Missing.end(), figure), year.Missing.end());
  year.Found.erase(std::remove_if(year.Found.begin(), year.Found.end(),
                                  [figure](const FigureOrigin& found) { return found.Figure == figure; }),
                   year.Found.end());
  FactOrigin close;
  close.Tag = std::move(origin);
  close.Value = price;
  FigureOrigin priced{.Figure = figure, .Facts = {std::move(close)}, .Parts = {}};
  year.Found.insert(std::upper_bound(year.Found.begin(), year.Found.end(), priced,
                                     [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; }),
                    std::move(priced));
}

void SetPrices(std::span<FiscalYear> years, const PriceHistory& prices, std::string_view source) {
  for (FiscalYear& year : years) {
    const std::int32_t end = DayOf(year.End).value_or(0);
    const auto after = std::upper_bound(prices.Closes.begin(), prices.Closes.end(), end,
                                        [](std::int32_t day, const DailyClose& close) { return day < close.Day; });
    if (after == prices.Closes.begin()) continue;
    const DailyClose& close = *(after - 1);
    if (end - close.Day > MaxPriceAgeDays) continue;
    SetPrice(year, close.Close,
             "Close of " + IsoDate(close.Day) + " in " + PrintableUtf8(source) + ":" + std::to_string(close.Line));
  }
}
