#include "analysis/history.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/compact_money.h"
#include "analysis/format_real.h"
#include "platform/cp437.h"
#include "record/periods.h"

namespace {

using Figure = std::optional<double>;

// Blanks between columns; the width sums below count it and the line builders draw it, so both
// must use this constant.
constexpr std::size_t Gap = 2;
constexpr std::string_view ChangeTitle = "change", CagrTitle = "CAGR", TrendTitle = "trend";

// The mean length of a Gregorian year, so that a span of whole years is that
// many years whatever its leap days.
constexpr double DaysPerYear = 365.2425;
// Growth over less than most of a year says nothing of a year's growth.
constexpr std::int32_t MinGrowthDays = 300;

// From the lowest value to the highest.
constexpr std::array<std::string_view, 8> BlockLevels = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
// Eight levels like BlockLevels, since Sparkline indexes both with 0 to 7. The lowest value draws
// as a blank.
constexpr std::string_view AsciiLevels = " .:-=+*#";
// The level for values that are all equal, or for a lone value, where there is no range to divide
// by.
constexpr std::size_t FlatLevel = 3;

// Money and counts stored whole in their short form; figures per share and
// ratios with two decimals.
std::string Number(Figure value, FigureKind kind) {
  if (!value) return "-";
  if (kind == FigureKind::Money || kind == FigureKind::Count) return CompactMoney(*value);
  return FormatReal(*value, 0, 2);
}

// The plus is chosen before rounding, so 0.001 gives +0.00%. Zero gets no sign, and a minus comes
// from FormatReal.
std::string Percent(Figure value) {
  if (!value) return "-";
  std::string text = *value > 0 ? "+" : "";
  return text.append(FormatReal(*value, 0, 2)).append("%");
}

// A converted character can take several bytes, so widths of dates are taken with Utf8Length, not
// size().
std::string Date(const CompanyRecord& period) { return Cp437TextToUtf8(period.DataDate.View()); }

// The min keeps the unsigned subtraction from wrapping: a text wider than the column is written
// whole with no padding.
void PadLeft(std::string& line, std::string_view text, std::size_t width) {
  line.append(width - std::min(width, Utf8Length(text)), ' ');
  line += text;
}

void PadRight(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  line.append(width - std::min(width, Utf8Length(text)), ' ');
}

// The last value against the one before.
Figure Change(std::span<const Figure> values) {
  if (values.size() < 2) return std::nullopt;
  return PercentChange(values[values.size() - 2], values.back());
}

using Day = std::optional<std::int32_t>;

// The compound annual growth to the last period from the first whose value
// is positive and lies at least MinGrowthDays before it, so that a history
// whose first years lack a price still has a trend: only between positive
// values, since a rate that turns a loss into a gain has no meaning.
struct Growth {
  double Rate = 0;        // in percent a year
  std::int32_t Days = 0;  // from the period it is taken from
  bool FromFirst = true;  // the first period of the history
};
std::optional<Growth> GrowthOf(std::span<const Figure> values, std::span<const Day> days) {
  const Figure last = values.back();
  const Day lastDay = days.back();
  if (!last || *last <= 0 || !lastDay) return std::nullopt;
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    if (!values[i] || *values[i] <= 0 || !days[i] || *lastDay - *days[i] < MinGrowthDays) continue;
    const std::int32_t span = *lastDay - *days[i];
    const double rate = (std::pow(*last / *values[i], DaysPerYear / span) - 1) * 100;
    if (!std::isfinite(rate)) return std::nullopt;
    return Growth{rate, span, i == 0};
  }
  return std::nullopt;
}

// Over how many years the growth runs, when it starts after the first period.
std::string GrowthYears(const Growth& growth) {
  if (growth.FromFirst) return "";
  const double years = growth.Days / DaysPerYear;
  const double whole = std::round(years);
  std::string text = "(";
  text += std::fabs(years - whole) < 0.05 ? FormatReal(whole, 0, 0) : FormatReal(years, 0, 1);
  return text += "y)";
}

}  // namespace

std::string HistorySparkline(std::span<const Figure> values, Glyphs glyphs) {
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  for (const Figure& v : values)
    if (v) lowest = std::min(lowest, *v), highest = std::max(highest, *v);
  std::string line;
  for (const Figure& v : values) {
    if (!v) {
      // The ASCII levels hold '-' themselves.
      line += glyphs == Glyphs::Unicode ? '-' : '?';
      continue;
    }
    const std::size_t level =
        highest > lowest ? std::size_t(std::lround((*v - lowest) / (highest - lowest) * 7)) : FlatLevel;
    if (glyphs == Glyphs::Unicode)
      line += BlockLevels[level];
    else
      line += AsciiLevels[level];
  }
  return line;
}

std::vector<HistoryRow> HistoryRows(std::span<const CompanyRecord> periods, std::span<const ExportedFigure> figures) {
  std::vector<Day> days;
  for (const CompanyRecord& period : periods) days.push_back(DataDateDay(period.DataDate.View()));
  std::vector<HistoryRow> rows;
  rows.reserve(figures.size());
  for (const ExportedFigure& figure : figures) {
    HistoryRow row;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      row.Values.push_back(figure.Value(periods[i], i > 0 ? &periods[i - 1] : nullptr));
      row.Cells.push_back(Number(row.Values.back(), figure.Kind()));
    }
    row.Change = Change(row.Values);
    row.ChangeText = Percent(row.Change);
    if (const std::optional<Growth> growth = GrowthOf(row.Values, days)) {
      row.Growth = growth->Rate;
      row.GrowthYears = GrowthYears(*growth);
    }
    row.GrowthText = Percent(row.Growth);
    if (!row.GrowthYears.empty()) row.GrowthText.append(" ").append(row.GrowthYears);
    rows.push_back(std::move(row));
  }
  return rows;
}

HistoryTable FormatHistory(std::span<const CompanyRecord> periods, std::span<const ExportedFigure> figures,
                           std::size_t width, Glyphs glyphs) {
  HistoryTable table;
  const std::size_t count = periods.size();
  if (count == 0) return table;

  std::vector<std::string> dates;
  std::vector<std::size_t> columnWidths;
  for (const CompanyRecord& period : periods) {
    dates.push_back(Date(period));
    columnWidths.push_back(Utf8Length(dates.back()));
  }
  const std::vector<HistoryRow> rows = HistoryRows(periods, figures);
  std::size_t labelWidth = 0, changeWidth = ChangeTitle.size(), growthWidth = CagrTitle.size();
  for (std::size_t f = 0; f < rows.size(); ++f) {
    const HistoryRow& row = rows[f];
    for (std::size_t i = 0; i < count; ++i) columnWidths[i] = std::max(columnWidths[i], row.Cells[i].size());
    labelWidth = std::max(labelWidth, Utf8Length(figures[f].Title()));
    changeWidth = std::max(changeWidth, row.ChangeText.size());
    growthWidth = std::max(growthWidth, row.GrowthText.size());
  }

  // What every line keeps: the label, change and CAGR, the latest period, the sparkline.
  const std::size_t kept = labelWidth + Gap + changeWidth + Gap + growthWidth + Gap + Gap + columnWidths.back();
  const auto trendWidth = [](std::size_t pictured) { return std::max(TrendTitle.size(), pictured); };
  std::size_t shown = count;
  table.Pictured = count;
  if (width != 0) {
    if (kept + trendWidth(count) > width) {
      const std::size_t room = width > kept ? width - kept : 0;
      table.Pictured = std::min(count, std::max(room, TrendTitle.size()));
    }
    std::size_t used = kept + trendWidth(table.Pictured);
    shown = 1;
    for (; shown < count && used + Gap + columnWidths[count - 1 - shown] <= width; ++shown)
      used += Gap + columnWidths[count - 1 - shown];
  }
  table.LeftOut = count - shown;

  const auto line = [&](std::string_view label, const std::vector<std::string>& cells, std::string_view change,
                        std::string_view growth, std::string_view trend) {
    std::string text;
    PadRight(text, label, labelWidth);
    for (std::size_t i = count - shown; i < count; ++i) {
      text.append(Gap, ' ');
      PadLeft(text, cells[i], columnWidths[i]);
    }
    text.append(Gap, ' ');
    PadLeft(text, change, changeWidth);
    text.append(Gap, ' ');
    PadLeft(text, growth, growthWidth);
    text.append(Gap, ' ');
    return text.append(trend) + '\n';
  };
  table.Text = line("", dates, ChangeTitle, CagrTitle, TrendTitle);
  for (std::size_t f = 0; f < rows.size(); ++f)
    table.Text += line(figures[f].Title(), rows[f].Cells, rows[f].ChangeText, rows[f].GrowthText,
                       HistorySparkline(std::span(rows[f].Values).last(table.Pictured), glyphs));
  return table;
}

std::string FormatChart(std::span<const CompanyRecord> periods, const ExportedFigure& figure, std::size_t width,
                        Glyphs glyphs) {
  std::vector<Figure> values;
  std::vector<std::string> texts;
  std::size_t dateWidth = 0, negativeWidth = 0, positiveWidth = 0;
  double mostNegative = 0, mostPositive = 0;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const CompanyRecord& period = periods[i];
    values.push_back(figure.Value(period, i > 0 ? &periods[i - 1] : nullptr));
    texts.push_back(Number(values.back(), figure.Kind()));
    dateWidth = std::max(dateWidth, Utf8Length(Date(period)));
    if (values.back() && *values.back() < 0) {
      negativeWidth = std::max(negativeWidth, texts.back().size());
      mostNegative = std::max(mostNegative, -*values.back());
    } else {
      positiveWidth = std::max(positiveWidth, texts.back().size());
      if (values.back()) mostPositive = std::max(mostPositive, *values.back());
    }
  }

  // Left of the zero line a negative value and a blank before its bar; right
  // of it the bar, a blank and the value.
  const std::size_t leftText = negativeWidth > 0 ? negativeWidth + 1 : 0;
  const std::size_t fixed = dateWidth + Gap + leftText + 1 + 1 + positiveWidth;
  const std::size_t bars = width > fixed + 1 ? width - fixed : 1;
  const double span = mostNegative + mostPositive;
  const double scale = span > 0 ? double(bars) / span : 0;
  const std::size_t leftBars = std::size_t(std::lround(mostNegative * scale));
  const auto length = [&](double v, std::size_t room) {
    return std::min(room, std::size_t(std::lround(std::fabs(v) * scale)));
  };
  const std::string_view bar = glyphs == Glyphs::Unicode ? "█" : "#";
  const std::string_view zero = glyphs == Glyphs::Unicode ? "│" : "|";

  std::string out = std::string(figure.Title()) + '\n';
  for (std::size_t i = 0; i < periods.size(); ++i) {
    std::string line;
    PadRight(line, Date(periods[i]), dateWidth);
    line.append(Gap, ' ');
    const Figure& v = values[i];
    if (v && *v < 0) {
      const std::size_t drawn = length(*v, leftBars);
      PadLeft(line, texts[i], leftText - 1 + leftBars - drawn);
      line += ' ';
      for (std::size_t k = 0; k < drawn; ++k) line += bar;
      line += zero;
    } else {
      line.append(leftText + leftBars, ' ');
      line += zero;
      for (std::size_t k = 0, drawn = v ? length(*v, bars - leftBars) : 0; k < drawn; ++k) line += bar;
      line += ' ' + texts[i];
    }
    out += line + '\n';
  }
  return out;
}
