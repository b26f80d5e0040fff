#pragma once
// A company's history: its periods side by side, a row per figure with the
// change from the period before, the compound annual growth and a sparkline,
// and one figure's periods as bars. Pure: periods in, text (or the rows as
// values) out; reading the file and the terminal's width and locale are the
// caller's. Its csv and json are the report's writer, a row per period.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/report_figures.h"
#include "record/company_record.h"

// What a history draws with: block elements where the locale writes UTF-8,
// ASCII where it does not.
enum class Glyphs { Unicode, Ascii };

struct HistoryTable {
  std::string Text;          // a header row and a row per figure, each ending in '\n'
  std::size_t LeftOut = 0;   // the oldest periods that have no column
  std::size_t Pictured = 0;  // the latest periods the sparklines show
};

// The table of periods (oldest first, one or more) in columns headed by their
// dates, a row per figure (one or more) labelled by its title: money and
// counts stored whole in their short form (CompactMoney), other figures with
// two decimals, "-" where it has none; then "change", the last period
// against the one before in percent, "CAGR", the compound annual growth to
// the last period in percent from the first whose value is positive and
// whose date lies at least 300 days before the last's, with "(4y)" after it,
// the years it spans, when that is not the first period; and "trend", the
// sparkline. width 0 means any width;
// otherwise the label, change, CAGR, the latest period and the sparkline stay
// (the sparkline of every period while that fits, else of the latest), and
// the oldest periods are left out until the lines fit.
HistoryTable FormatHistory(std::span<const CompanyRecord> periods, std::span<const ExportedFigure> figures,
                           std::size_t width, Glyphs glyphs);

// A figure's row of that table as values and as the table writes them, for
// a screen that lays out its own columns.
struct HistoryRow {
  std::vector<std::optional<double>> Values;  // a period each, oldest first
  std::vector<std::string> Cells;             // each value's text
  std::optional<double> Change;               // in percent
  std::optional<double> Growth;               // the CAGR, in percent a year
  std::string GrowthYears;                    // "(4y)" when the growth is not from the first period
  std::string ChangeText, GrowthText;         // "+25.00%", "+29.12% (2y)", "-"
};
// A row per figure, for periods (oldest first, one or more).
std::vector<HistoryRow> HistoryRows(std::span<const CompanyRecord> periods, std::span<const ExportedFigure> figures);
// The table's sparkline of values, a character each.
std::string HistorySparkline(std::span<const std::optional<double>> values, Glyphs glyphs);

// A title line, then a line per period: its date and a bar of figure's value
// (its text as the table writes it)
// from a zero line, to the right for a value of 0 or more, to the left for a
// negative one, the value at the bar's end. The bars share one scale, the
// largest fitting the width (any width below the dates and values gives
// bars of one character at most).
std::string FormatChart(std::span<const CompanyRecord> periods, const ExportedFigure& figure, std::size_t width,
                        Glyphs glyphs);
