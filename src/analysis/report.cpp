#include "analysis/report.h"

#include <cstdio>
#include <string>

#include "analysis/format_real.h"
#include "analysis/report_figures.h"
#include "company/data_file.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/window_stack.h"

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
  Write(18, 1, Yellow, "   Kestrova Version 2.50A Report ");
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

// A value too long for its space would be cut or overdrawn into another
// number, so it gives up decimals first and then takes the exponent form,
// which always fits the report's spaces.
std::string FitValue(double value, int width, int space) {
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::string text = FormatReal(value, width, decimals);
    if (static_cast<int>(text.size()) <= space) return text;
  }
  char text[64];
  int decimals = space;
  while (std::snprintf(text, sizeof text, "%.*E", decimals, value) > space && decimals > 0) --decimals;
  return text;
}

// A figure that cannot be computed shows as 0, as the report always has.
void DrawFigure(const ReportFigure& f, const CompanyRecord& r) {
  Write(LabelColumn(f), f.Row, Yellow, f.Label);
  if (!f.FollowsLabel) MoveTo(ValueColumn(f), f.Row);
  SetForeground(White);
  PutText(FitValue(*f.Value(r, Rule::Report), f.Width, SpaceOf(f)));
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
