#include "screens/report_screen.h"

#include <cassert>
#include <string>

#include "analysis/report_figures.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"
#include "screens/fitted_number.h"
#include "screens/trend_view.h"

namespace {

constexpr int Yellow = 14, White = 15;
// The last column of the full-screen window's interior, where a right value must end.
constexpr int LastColumn = 78;

void Write(int x, int y, int colour, std::string_view text) {
  MoveTo(x, y);
  SetForeground(colour);
  PutText(text);
}

void DrawHeader(const CompanyRecord& r) {
  Write(18, 1, Yellow, "   Kestrova Version " KESTROVA_VERSION " Report ");
  using namespace ReportLayout;
  Write(NameColumn, IdentRow, White, r.CompanyName.View());
  Write(TickerColumn, IdentRow, Yellow, "Ticker ");
  SetForeground(White);
  PutText(r.TickerSymbol.View());
  Write(DateLabelColumn, IdentRow, Yellow, "Data Date");
  Write(DateColumn, IdentRow, White, r.DataDate.View());
}

// The cells a value may take: a left value ends before the right label, a
// right value at the window's edge, where it would otherwise wrap.
int SpaceOf(const ReportFigure& f) {
  const int first = f.FollowsLabel ? LabelColumn(f) + static_cast<int>(f.Label.size()) : ValueColumn(f);
  const int last = f.Side == ReportSide::Left ? ReportLayout::RightLabelColumn - 1 : LastColumn;
  return last - first + 1;
}

// A figure that cannot be computed shows as 0, as the report always has.
void DrawFigure(const ReportFigure& f, const CompanyRecord& r) {
  Write(LabelColumn(f), f.Row, Yellow, f.Label);
  if (!f.FollowsLabel) MoveTo(ValueColumn(f), f.Row);
  SetForeground(White);
  PutText(FittedNumber(*f.Value(r, Rule::Report), f.Width, SpaceOf(f)));
}

void DrawReport(const CompanyRecord& r) {
  ClearWindow();
  SetBackground(0);
  DrawHeader(r);
  for (const ReportFigure& f : ReportFigures) DrawFigure(f, r);
  Write(1, 23, White, "                       F7 To Return To Main Menu                           ");
}

// On the window's bottom frame row, in the frame's colours. The report's
// window has a blank frame, so the row is blanked first: K may have fewer
// digits than the period shown before.
void ShowWhichPeriod(std::size_t shown, std::size_t count) {
  const WindowRecord& window = TopWindow();
  FillArea(window.Row + window.Height - 1, window.Col, 1, window.Width, ' ', window.FrameAttr);
  WriteWindowTitle(5, window.FrameAttr,
                   " PgUp/PgDn: period " + std::to_string(shown + 1) + " of " + std::to_string(count) + "   T: trend ");
}

}  // namespace

KeyPress ReadKeyPress() {
  const std::uint8_t code = WaitKey();
  return code != 0 ? KeyPress(code) : Ext(WaitKey());
}

std::uint8_t ReadScanCode() { return ReadKeyPress().Scan; }

void ShowReport(std::span<const CompanyRecord> periods, std::size_t shown) {
  assert(shown < periods.size());
  const bool severalPeriods = periods.size() > 1;
  for (;;) {
    DrawReport(periods[shown]);
    if (severalPeriods) ShowWhichPeriod(shown, periods.size());
    HideCursor();
    for (bool redraw = false; !redraw;) {
      const KeyPress key = ReadKeyPress();
      if (key == Key::F7) return;
      if (key == Key::PgUp && shown > 0) {
        --shown;
        redraw = true;
      } else if (key == Key::PgDn && shown + 1 < periods.size()) {
        ++shown;
        redraw = true;
      } else if ((key.Code == 'T' || key.Code == 't') && severalPeriods) {
        ShowTrend(periods, shown);
        redraw = true;
      }
    }
  }
}

void ShowReport(const CompanyRecord& company) { ShowReport(std::span(&company, 1), 0); }
