// --history: every period of one data file as a table of its figures, as CSV
// or JSON a row per period, or one figure's bars.

#include <string>
#include <vector>

#include "analysis/history.h"
#include "analysis/report_export.h"
#include "cli/commands.h"
#include "cli/data_files.h"
#include "record/data_file_reader.h"

namespace {

// A chart that goes to a pipe or a file is drawn for a terminal of the usual width.
constexpr std::size_t ChartColumns = 80;

// With no keys given, the report's own figures are used; otherwise the figures come in the order
// the keys stand. The dereference relies on each key being one that TakeFigures stored from a
// figure it had found.
std::vector<ExportedFigure> ChosenFigures(const std::vector<std::string>& keys) {
  if (keys.empty()) return {ReportFigureKeys().begin(), ReportFigureKeys().end()};
  std::vector<ExportedFigure> figures;
  for (const std::string& key : keys) figures.push_back(*ExportedFigureNamed(key));
  return figures;
}

// Sends each period as soon as it is added, so that an output that has stopped ends the loop at
// the next row instead of after the whole table.
int WriteRows(CommandStreams& io, const std::string& file, const std::vector<CompanyRecord>& periods,
              const std::vector<ExportedFigure>& figures, OutputFormat format) {
  ReportWriter writer(io.Out(), format, figures);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    // A row also gets the period before it: of three periods the first is added with null, the
    // second with periods[0] and the third with periods[1].
    writer.Add(file, periods[i], i > 0 ? &periods[i - 1] : nullptr);
    if (io.Send() == Delivery::Stopped) return 1;
  }
  writer.Finish();
  return io.Send(/*whole=*/true) == Delivery::Stopped ? 1 : 0;
}

}  // namespace

int RunHistory(const CommandLine& command, CommandStreams& io) {
  const std::string& file = command.Files.front();
  DataFileReader reader;
  const Result<DataFileRead> read = reader.Read(file, PeriodsRead::All);
  if (!read.Ok()) {
    io.Tell({.Kind = read.Error.Kind, .Where = file, .What = std::string(Reason(read.Error.Kind))});
    return 1;
  }
  const std::vector<CompanyRecord>& periods = read.Value.Periods;
  if (periods.empty()) {
    io.Tell({.Kind = Failure::BadData, .Where = file, .What = "holds no periods"});
    return 1;
  }

  if (command.Format == OutputFormat::Csv || command.Format == OutputFormat::Json)
    return WriteRows(io, file, periods, ChosenFigures(command.Figures), command.Format);

  const Glyphs glyphs = io.Utf8() ? Glyphs::Unicode : Glyphs::Ascii;
  const std::size_t columns = io.Columns();
  // A chart needs a real width, so 0 columns becomes ChartColumns here, while FormatHistory below
  // is handed the 0 as it is.
  if (!command.ChartKey.empty()) {
    io.Out() << FormatChart(periods, *ExportedFigureNamed(command.ChartKey), columns != 0 ? columns : ChartColumns,
                            glyphs);
    return io.Send(/*whole=*/true) == Delivery::Done ? 0 : 1;
  }

  const HistoryTable table = FormatHistory(periods, ChosenFigures(command.Figures), columns, glyphs);
  // Told before the table is sent. With 30 periods, LeftOut 22 and Pictured 20, it says the oldest
  // 22 of 30 are left out and the trends show the latest 20; with Pictured at 30 the part about
  // the trends is dropped.
  if (table.LeftOut > 0) {
    std::string trend;
    if (table.Pictured < periods.size()) trend = ", and the trends show the latest " + std::to_string(table.Pictured);
    io.Tell({.What = "the terminal's " + std::to_string(columns) + " columns leave out the oldest " +
                     std::to_string(table.LeftOut) + " of " + std::to_string(periods.size()) + " periods" + trend +
                     " (a pipe or a file gets them all)"});
  }
  io.Out() << table.Text;
  return io.Send(/*whole=*/true) == Delivery::Done ? 0 : 1;
}
