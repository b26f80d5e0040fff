#include "analysis/report.h"

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "company/data_file.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"

namespace {

constexpr int Yellow = 14, White = 15;

void Write(int x, int y, int colour, std::string_view text) {
  MoveTo(x, y);
  SetForeground(colour);
  PutText(text);
}

void DrawHeader(const CompanyRecord& r) {
  Write(18, 1, Yellow, "   Kestrova Version 2.50A Report ");
  using namespace ReportLayout;
  Write(NameColumn, IdentRow, White, r.CompanyName.View());
  Write(TickerColumn, IdentRow, Yellow, "Ticker ");
  SetForeground(White);
  PutText(r.TickerSymbol.View());
  Write(DateLabelColumn, IdentRow, Yellow, "Data Date");
  Write(DateColumn, IdentRow, White, r.DataDate.View());
}

// Later writes cover earlier ones: a long left value is overdrawn by the
// right label, and a long right value wraps onto the next row. A figure that
// cannot be computed shows as 0, as the report always has.
void DrawFigure(const ReportFigure& f, const CompanyRecord& r) {
  Write(LabelColumn(f), f.Row, Yellow, f.Label);
  if (!f.FollowsLabel) MoveTo(ValueColumn(f), f.Row);
  SetForeground(White);
  PutText(FormatReal(*f.Value(r, Rule::Report), f.Width, 2));
}

}  // namespace

bool ReadKeyIsF7() {
  if (WaitKey() != 0 || !KeyWaiting()) return false;
  return WaitKey() == Scan::F7;
}

void ShowReport() {
  ClearWindow();
  SetBackground(0);
  DrawHeader(CurrentCompany);
  for (const ReportFigure& f : ReportFigures) DrawFigure(f, CurrentCompany);
  Write(1, 23, White, "                       F7 To Return To Main Menu                           ");
  HideCursor();
  while (!ReadKeyIsF7()) {
  }
}
