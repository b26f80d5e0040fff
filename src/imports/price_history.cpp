/*
 * Turns CSV price histories into a closing price for each fiscal year. ReadRows feeds the input to
 * PriceRows, which takes the first row as the header, checks the later ones and passes their
 * closes to a sink. The sink of ReadPrices collects one ticker's closes and sorts them by day;
 * that of ReadTickerPrices hands rows of many tickers to PriceWindows, which keeps one close for
 * each year end. Want therefore comes before the reading and HistoryOf after it. Both ways give
 * closes in day order, which SetPrices needs for its search.
 */
#include "imports/price_history.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "imports/checked_rows.h"
#include "imports/csv_rows.h"
#include "imports/number_cell.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "record/periods.h"

namespace {

// The columns a price history must have, by name in any letter case; a long
// file of many tickers names each row's in one of TickerColumns.
constexpr std::string_view DateColumn = "Date", CloseColumn = "Close";
// In order of preference: a header with both columns is read by its Ticker.
constexpr std::string_view TickerColumns[] = {"Ticker", "Symbol"};

// Of two columns with the same name the first is taken.
std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (EqualIgnoringCase(header[i], name)) return i;
  return std::nullopt;
}

// Takes each row read with its ticker, upper-cased (nullptr in a file
// without a ticker column), and its close (nullptr for a row whose close is
// empty or null): the problem that ends the reading, or None.
using CloseSink = std::function<Problem(const std::string* ticker, const DailyClose* close)>;

// Each row of a price history, checked as it comes; reading stops at the
// first problem.
class PriceRows {
 public:
  // error is the caller's and has to outlive the rows; both Refuse and the sink's answer are
  // written to it.
  PriceRows(std::string_view source, bool tickerNeeded, CloseSink sink, Problem& error)
      : source_(PrintableUtf8(source)), tickerNeeded_(tickerNeeded), sink_(std::move(sink)), error_(error) {}

  // False ends the reading, with the reason in error_. Rows count as the header until dateAt_ is
  // set.
  bool Take(long line, const std::vector<std::string>& cells) {
    if (!dateAt_) return Header(line, cells);
    if (CsvRows::AllEmpty(cells)) return true;
    // Equal widths also keep the column indexes found in the header within cells.
    if (cells.size() != width_)
      return Refuse(line, "", std::to_string(cells.size()) + " cells where the header has " + std::to_string(width_));
    const std::string& date = cells[*dateAt_];
    // The dates a Data Date reads as, so that a download a spreadsheet saved
    // reads as it is.
    const std::optional<std::int32_t> day = DataDateDay(date);
    if (!day) return Refuse(line, DateColumn, Shown(date) + " is not a date (YYYY-MM-DD or M/D/YYYY)");
    const std::string& close = cells[*closeAt_];
    // The sink gets a pointer to this local string, good only during the call.
    const std::string ticker = tickerAt_ ? UpperCased(Trimmed(cells[*tickerAt_])) : std::string();
    const std::string* of = tickerAt_ ? &ticker : nullptr;
    // Downloads give a day the market did not close, or whose close is not
    // known, as an empty or null close.
    if (const std::string_view closed = Trimmed(close); closed.empty() || EqualIgnoringCase(closed, "null")) {
      error_ = sink_(of, nullptr);
      return error_.Kind == Failure::None;
    }
    const NumberCell price = ReadNumberCell(close);
    if (!price.Value) return Refuse(line, CloseColumn, Shown(close) + " " + std::string(price.Problem));
    if (*price.Value <= 0) return Refuse(line, CloseColumn, Shown(close) + " is not a price above 0");
    const DailyClose read{*day, *price.Value, line};
    error_ = sink_(of, &read);
    return error_.Kind == Failure::None;
  }

  // The problem of the history, which ends its reading.
  bool Refuse(long line, std::string_view column, const std::string& what) {
    error_ = ImportProblem(source_, line, column, what);
    return false;
  }

  bool HeaderRead() const { return dateAt_.has_value(); }

 private:
  // The ticker column is looked for even when it is not needed, so that ReadPrices can leave out
  // the rows of other companies.
  bool Header(long line, const std::vector<std::string>& cells) {
    dateAt_ = ColumnOf(cells, DateColumn);
    closeAt_ = ColumnOf(cells, CloseColumn);
    for (std::string_view name : TickerColumns)
      if (!tickerAt_) tickerAt_ = ColumnOf(cells, name);
    width_ = cells.size();
    if (dateAt_ && closeAt_ && (tickerAt_ || !tickerNeeded_)) return true;
    if (dateAt_ && closeAt_)
      return Refuse(line, "",
                    "no column named Ticker or Symbol in the header: the prices of many companies need Date, "
                    "Ticker and Close");
    return Refuse(line, "",
                  "no column named " + std::string(!dateAt_ ? DateColumn : CloseColumn) +
                      " in the header: a price history needs Date and Close");
  }

  std::string source_;
  bool tickerNeeded_;
  CloseSink sink_;
  Problem& error_;
  std::optional<std::size_t> dateAt_, closeAt_, tickerAt_;
  std::size_t width_ = 0;
};

// Reads every row of input through rows, and tells what ended it short.
void ReadRows(PriceRows& rows, const ByteSource& input, Problem& error) {
  InputBytes bytes(input, MaxPriceFileBytes);
  // This comes before the rows are fed: it steps over a byte order mark, and tells an input of
  // nothing but blanks from one without a header.
  const bool any = bytes.FirstContent().has_value();
  CsvRows csv([&rows](long line, std::vector<std::string>& cells) { return rows.Take(line, cells); });
  csv.FeedAll(bytes);
  // A shortfall replaces a problem already found in a row; the other problems are set only where
  // there is none yet.
  if (const std::string shortfall = bytes.Shortfall(); !shortfall.empty()) {
    rows.Refuse(0, "", shortfall);
  } else if (error.Kind == Failure::None && csv.Stopped()) {
    rows.Refuse(csv.Stopped()->Line, "", csv.Stopped()->What);
  } else if (error.Kind == Failure::None && !any) {
    rows.Refuse(0, "", "is empty");
  } else if (error.Kind == Failure::None && !rows.HeaderRead()) {
    rows.Refuse(0, "", "no header row");
  }
}

std::string ConflictWith(const DailyClose& earlier) {
  return IsoDate(earlier.Day) + " is also on line " + std::to_string(earlier.Line) + " with another close";
}

}  // namespace

PriceHistory ReadPrices(std::string_view source, const ByteSource& input, std::string_view ticker) {
  PriceHistory read;
  const std::string wanted = UpperCased(ticker);
  PriceRows prices(
      source, /*tickerNeeded=*/false,
      [&](const std::string* of, const DailyClose* close) {
        // Other companies' rows go first, so they count neither as skipped nor towards the cap on
        // rows.
        if (of != nullptr && *of != wanted) return Problem{};
        if (close == nullptr) {
          ++read.Skipped;
          return Problem{};
        }
        // Tested before the row is added: 100,000 closes are accepted and the next one is refused.
        if (read.Closes.size() == MaxImportRows)
          return ImportProblem(PrintableUtf8(source), close->Line, "",
                               "more than " + std::to_string(MaxImportRows) + " rows" +
                                   (of == nullptr ? "" : " of " + PrintableUtf8(*of)));
        read.Closes.push_back(*close);
        return Problem{};
      },
      read.Error);
  ReadRows(prices, input, read.Error);
  // Stable, so that closes of one day stay in file order and SetPrices, which takes the last of
  // them, uses the later row.
  std::stable_sort(read.Closes.begin(), read.Closes.end(),
                   [](const DailyClose& a, const DailyClose& b) { return a.Day < b.Day; });
  for (std::size_t i = 1; read.Ok() && i < read.Closes.size(); ++i) {
    const DailyClose &before = read.Closes[i - 1], &close = read.Closes[i];
    if (close.Day == before.Day && close.Close != before.Close)
      prices.Refuse(std::max(close.Line, before.Line), DateColumn,
                    ConflictWith(close.Line < before.Line ? close : before));
  }
  // A history with a problem gives no closes at all, not the part read before it.
  if (!read.Ok()) read.Closes.clear();
  return read;
}

// The ticker is matched as it stands against the upper-cased ones of the rows, so it must come in
// upper case. Further calls for a ticker add to its year ends, but each call empties the closes
// kept for it, so all of them belong before the first Take.
void PriceWindows::Want(const std::string& ticker, std::span<const FiscalYear> years) {
  Years& wanted = byTicker_[ticker];
  for (const FiscalYear& year : years)
    if (const std::optional<std::int32_t> end = DayOf(year.End)) wanted.Ends.push_back(*end);
  // Sorted for the binary search in Take, and without repeats so that each end has one slot, at
  // the same index in Closes.
  std::sort(wanted.Ends.begin(), wanted.Ends.end());
  wanted.Ends.erase(std::unique(wanted.Ends.begin(), wanted.Ends.end()), wanted.Ends.end());
  wanted.Closes.assign(wanted.Ends.size(), DailyClose{});
}

// Keeps for each year end the latest close on or before it, whatever order the rows come in, so
// memory grows with the years wanted and not with the file. For a year ending on day 100, a close
// of day 98 gives way to one of day 99, while one of day 101 is not considered.
Problem PriceWindows::Take(std::string_view source, std::string_view ticker, const DailyClose* given) {
  const auto found = byTicker_.find(std::string(ticker));
  if (found == byTicker_.end()) return {};
  if (given == nullptr) {
    ++skipped_;
    return {};
  }
  const DailyClose& close = *given;
  Years& years = found->second;
  // Each year ending on this day or in the MaxPriceAgeDays after it.
  for (auto end = std::lower_bound(years.Ends.begin(), years.Ends.end(), close.Day);
       end != years.Ends.end() && *end - close.Day <= MaxPriceAgeDays; ++end) {
    DailyClose& kept = years.Closes[std::size_t(end - years.Ends.begin())];
    if (kept.Line != 0 && close.Day < kept.Day) continue;
    if (kept.Line != 0 && close.Day == kept.Day && close.Close != kept.Close)
      return ImportProblem(PrintableUtf8(source), close.Line, DateColumn, ConflictWith(kept));
    // Of the same close given twice, the later row is the one a history of
    // one ticker would take.
    kept = close;
  }
  return {};
}

// Days never fall from one year end to the next, so the closes come out in order. One close can
// serve two ends near each other; asking for a later day than the last adds it once.
PriceHistory PriceWindows::HistoryOf(const std::string& ticker) const {
  PriceHistory history;
  const auto found = byTicker_.find(ticker);
  if (found == byTicker_.end()) return history;
  for (const DailyClose& close : found->second.Closes)
    if (close.Line != 0 && (history.Closes.empty() || history.Closes.back().Day < close.Day))
      history.Closes.push_back(close);
  return history;
}

Problem ReadTickerPrices(std::string_view source, const ByteSource& input, PriceWindows& windows) {
  Problem error;
  // Needing the ticker column is what lets the sink dereference ticker: a header without one is
  // refused before any row reaches it. Closes taken before a problem stay in windows.
  PriceRows prices(
      source, /*tickerNeeded=*/true,
      [&](const std::string* ticker, const DailyClose* close) { return windows.Take(source, *ticker, close); }, error);
  ReadRows(prices, input, error);
  return error;
}

// Puts the price in the record and keeps the year's lists in step: the figure is no longer
// missing, and its former origin gives way to the new one.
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
  // Found is searched as sorted by figure, and inserting here keeps it so.
  year.Found.insert(std::upper_bound(year.Found.begin(), year.Found.end(), priced,
                                     [](const FigureOrigin& a, const FigureOrigin& b) { return a.Figure < b.Figure; }),
                    std::move(priced));
}

// Gives each year the last close on or before its end. With closes on days 10, 12 and 15 and a
// year ending on day 14, the search stops at 15 and the one before it, 12, is taken at an age of 2
// days. A year without a close in reach keeps the price it had.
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
