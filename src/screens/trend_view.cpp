#include "screens/trend_view.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"
#include "screens/fitted_number.h"
#include "screens/report_screen.h"
#include "screens/trend_rules.h"

namespace {

constexpr int Yellow = 14, White = 15;
constexpr int Columns = 78;
constexpr int IdentRow = 1, HeaderRow = 2, FirstFigureRow = 3, LastFigureRow = 23;
constexpr std::size_t FigureRows = LastFigureRow - FirstFigureRow + 1;
// As --history spaces its columns.
constexpr int Gap = 2;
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

// The columns share one width, so that shifting the periods moves no column;
// then as many periods as fit beside a sparkline as wide as its title, at
// least four, and the sparkline takes what is left, up to every period.
Layout LayOut(std::span<const CompanyRecord> periods, const std::vector<TrendRow>& rows) {
  Layout layout;
  int widest = 0;
  for (const CompanyRecord& period : periods) widest = std::max(widest, Width(period.DataDate.View()));
  for (const TrendRow& row : rows) {
    for (const std::string& cell : row.Cells) widest = std::max(widest, Width(cell));
    layout.ChangeWidth = std::max(layout.ChangeWidth, Width(row.Change));
    layout.GrowthWidth = std::max(layout.GrowthWidth, Width(row.Growth));
  }
  layout.PeriodWidth = std::clamp(widest, LeastPeriodWidth, MostPeriodWidth);
  layout.ChangeWidth = std::min(layout.ChangeWidth, MostPercentWidth);
  layout.GrowthWidth = std::min(layout.GrowthWidth, MostPercentWidth);

  const std::size_t count = periods.size();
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
std::string FittedPercent(const std::string& text, int space) {
  if (Width(text) <= space || text == "-") return text;
  const std::size_t from = text[0] == '+' ? 1 : 0;
  double value = 0;
  std::from_chars(text.data() + from, text.data() + text.size() - 1, value);
  const std::string sign = from == 1 ? "+" : "";
  return sign + FittedNumber(value, 0, space - Width(sign) - 1) + "%";
}

std::string CellText(const TrendRow& row, std::size_t period, int width) {
  if (period < row.Cells.size() && Width(row.Cells[period]) <= width) return row.Cells[period];
  const std::optional<double>& value = row.Values[period];
  return value ? FittedNumber(*value, 0, width) : "-";
}

struct View {
  std::size_t First = 0;  // the oldest period with a column
  std::size_t Top = 0;    // the first figure on the screen
};

void DrawTrend(std::span<const CompanyRecord> periods, const std::vector<TrendRow>& rows, const Layout& layout,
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
    const TrendRow& row = rows[r];
    line(
        FirstFigureRow + static_cast<int>(r - view.Top), White, row.Figure->Short,
        [&](std::size_t p) { return CellText(row, p, layout.PeriodWidth); },
        FittedPercent(row.Change, layout.ChangeWidth), FittedPercent(row.Growth, layout.GrowthWidth), row.Sparkline);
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
  std::vector<TrendRow> rows = TrendRows(periods, periods.size());
  const Layout layout = LayOut(periods, rows);
  if (layout.Pictured < periods.size()) rows = TrendRows(periods, layout.Pictured);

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
