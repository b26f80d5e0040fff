#include "screens/trend_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"
#include "screens/fitted_number.h"
#include "screens/report_screen.h"

namespace {

constexpr int Yellow = 14, White = 15;
constexpr int Columns = 78;
constexpr int IdentRow = 1, HeaderRow = 2, FirstFigureRow = 3, LastFigureRow = 23;
constexpr std::size_t FigureRows = LastFigureRow - FirstFigureRow + 1;
// As --history spaces its columns.
constexpr int Gap = 2;
// The code page has the ASCII levels, not the blocks.
constexpr Glyphs Levels = Glyphs::Ascii;
constexpr int LabelWidth = 8;  // the longest of the figures' short titles
// A period's column holds its date (at most eight characters) and its
// values; a longer value gives up decimals.
constexpr int MostPeriodWidth = 8, LeastPeriodWidth = 4;
constexpr int MostPercentWidth = 9;  // +1234.56%
constexpr std::size_t LeastPeriods = 4;
constexpr std::string_view ChangeTitle = "change", GrowthTitle = "CAGR", TrendTitle = "trend";

// At (x, y) of the console window, straight into the cells: a text that ends
// in the window's last column must not wrap, nor scroll it from the last row.
void Write(int x, int y, int colour, std::string_view text) {
  const WindowRecord& window = TopWindow();
  WriteAt(window.Row + y, window.Col + x, text, MakeAttr(colour, 0));
}

void WriteRight(int x, int y, int width, int colour, std::string_view text) {
  Write(x + width - static_cast<int>(text.size()), y, colour, text);
}

int Width(std::string_view text) { return static_cast<int>(text.size()); }

struct Layout {
  int PeriodWidth = MostPeriodWidth;
  int ChangeWidth = static_cast<int>(ChangeTitle.size());
  int GrowthWidth = static_cast<int>(GrowthTitle.size());
  std::size_t Shown = 0;     // periods with a column
  std::size_t Pictured = 0;  // periods the sparklines show
};

// The columns share one width, so that shifting the periods moves no column.
// Change and CAGR take what four periods and the trend's title leave, as
// much as they need (a CAGR from a later period names its years); then as
// many periods as fit beside a sparkline as wide as its title, at least
// four, and the sparkline takes what is left, up to every period.
Layout LayOut(std::span<const CompanyRecord> periods, const std::vector<HistoryRow>& rows) {
  Layout layout;
  int widest = 0;
  for (const CompanyRecord& period : periods) widest = std::max(widest, Width(period.DataDate.View()));
  for (const HistoryRow& row : rows) {
    for (const std::string& cell : row.Cells) widest = std::max(widest, Width(cell));
    layout.ChangeWidth = std::max(layout.ChangeWidth, Width(row.ChangeText));
    layout.GrowthWidth = std::max(layout.GrowthWidth, Width(row.GrowthText));
  }
  layout.PeriodWidth = std::clamp(widest, LeastPeriodWidth, MostPeriodWidth);

  const std::size_t count = periods.size();
  const int four = static_cast<int>(std::min(count, LeastPeriods)) * (Gap + layout.PeriodWidth);
  const int percents = Columns - LabelWidth - 3 * Gap - four - static_cast<int>(TrendTitle.size());
  layout.ChangeWidth = std::min(layout.ChangeWidth, MostPercentWidth);
  layout.GrowthWidth = std::min(layout.GrowthWidth, percents - layout.ChangeWidth);
  const int fixed = LabelWidth + Gap + layout.ChangeWidth + Gap + layout.GrowthWidth + Gap;
  const int column = Gap + layout.PeriodWidth;
  const int least = static_cast<int>(std::min(count, TrendTitle.size()));
  const auto fit = static_cast<std::size_t>(std::max(0, (Columns - fixed - least) / column));
  layout.Shown = std::min(count, std::max(LeastPeriods, fit));
  const int room = Columns - fixed - static_cast<int>(layout.Shown) * column;
  layout.Pictured = std::min(count, static_cast<std::size_t>(std::max(1, room)));
  return layout;
}

// A percentage too wide for its column, with fewer decimals: "+12345.6%".
std::string FittedPercent(double value, int space) {
  const std::string sign = value > 0 ? "+" : "";
  return sign + FittedNumber(value, 0, space - Width(sign) - 1) + "%";
}

std::string ChangeText(const HistoryRow& row, int space) {
  if (Width(row.ChangeText) <= space || !row.Change) return row.ChangeText;
  return FittedPercent(*row.Change, space);
}

// A growth too wide keeps its years and gives up decimals; only a rate too
// large for the column even so gives up its years.
std::string GrowthText(const HistoryRow& row, int space) {
  if (Width(row.GrowthText) <= space || !row.Growth) return row.GrowthText;
  if (!row.GrowthYears.empty()) {
    const std::string years = " " + row.GrowthYears;
    const std::string rate = FittedPercent(*row.Growth, space - Width(years));
    if (Width(rate) + Width(years) <= space) return rate + years;
  }
  return FittedPercent(*row.Growth, space);
}

std::string CellText(const HistoryRow& row, std::size_t period, int width) {
  if (Width(row.Cells[period]) <= width) return row.Cells[period];
  const std::optional<double>& value = row.Values[period];
  return value ? FittedNumber(*value, 0, width) : "-";
}

// The report's 26 figures, in its order.
std::span<const ExportedFigure> TrendFigures() { return ReportFigureKeys().first(ReportFigures.size()); }

struct View {
  std::size_t First = 0;  // the oldest period with a column
  std::size_t Top = 0;    // the first figure on the screen
};

void DrawTrend(std::span<const CompanyRecord> periods, const std::vector<HistoryRow>& rows, const Layout& layout,
               const View& view) {
  ClearWindow();
  const CompanyRecord& latest = periods.back();
  Write(2, IdentRow, White, latest.CompanyName.View());
  Write(30, IdentRow, Yellow, "Ticker ");
  Write(37, IdentRow, White, latest.TickerSymbol.View());
  Write(50, IdentRow, Yellow, "Periods");
  Write(60, IdentRow, White,
        std::to_string(view.First + 1) + "-" + std::to_string(view.First + layout.Shown) + " of " +
            std::to_string(periods.size()));

  // Each line: the label, the periods' columns, change, CAGR and the sparkline.
  const auto line = [&](int y, int colour, std::string_view label, auto&& periodText, std::string_view change,
                        std::string_view growth, std::string_view trend) {
    Write(1, y, Yellow, label);
    int x = 1 + LabelWidth + Gap;
    for (std::size_t p = view.First; p < view.First + layout.Shown; ++p, x += layout.PeriodWidth + Gap)
      WriteRight(x, y, layout.PeriodWidth, colour, periodText(p));
    WriteRight(x, y, layout.ChangeWidth, colour, change);
    x += layout.ChangeWidth + Gap;
    WriteRight(x, y, layout.GrowthWidth, colour, growth);
    x += layout.GrowthWidth + Gap;
    Write(x, y, colour, trend);
  };
  line(
      HeaderRow, Yellow, "", [&](std::size_t p) { return std::string(periods[p].DataDate.View()); }, ChangeTitle,
      GrowthTitle, TrendTitle);
  for (std::size_t r = view.Top; r < std::min(rows.size(), view.Top + FigureRows); ++r) {
    const HistoryRow& row = rows[r];
    line(
        FirstFigureRow + static_cast<int>(r - view.Top), White, TrendFigures()[r].Short(),
        [&](std::size_t p) { return CellText(row, p, layout.PeriodWidth); }, ChangeText(row, layout.ChangeWidth),
        GrowthText(row, layout.GrowthWidth), HistorySparkline(std::span(row.Values).last(layout.Pictured), Levels));
  }

  const WindowRecord& window = TopWindow();
  WriteWindowTitle(2, MakeAttr(Yellow, 0), " Kestrova Version " KESTROVA_VERSION " Trend ");
  FillArea(window.Row + window.Height - 1, window.Col, 1, window.Width, ' ', window.FrameAttr);
  WriteWindowTitle(5, window.FrameAttr, " PgUp/PgDn: periods   Up/Down: figures   T: report ");
  HideCursor();
}

// The report draws its window's interior and bottom row, not the top one.
void ClearTitle() {
  const WindowRecord& window = TopWindow();
  FillArea(window.Row, window.Col, 1, window.Width, ' ', window.FrameAttr);
}

}  // namespace

void ShowTrend(std::span<const CompanyRecord> periods, std::size_t from) {
  const std::vector<HistoryRow> rows = HistoryRows(periods, TrendFigures());
  const Layout layout = LayOut(periods, rows);

  View view;
  view.First = std::min(periods.size() - layout.Shown, from);
  const std::size_t lastTop = rows.size() > FigureRows ? rows.size() - FigureRows : 0;
  for (;;) {
    DrawTrend(periods, rows, layout, view);
    const KeyPress key = ReadKeyPress();
    if (key == Key::F7 || key.Code == 'T' || key.Code == 't') return ClearTitle();
    if (key == Key::PgUp && view.First > 0) --view.First;
    if (key == Key::PgDn && view.First + layout.Shown < periods.size()) ++view.First;
    if (key == Key::Up && view.Top > 0) --view.Top;
    if (key == Key::Down && view.Top < lastTop) ++view.Top;
  }
}
