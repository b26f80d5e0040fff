// --report: the current period of each data file as text, CSV, JSON or a
// table, company by company unless it must be sorted first; with --where
// only the companies that pass it.

#include "analysis/report_export.h"
#include "analysis/report_table.h"
#include "cli/commands.h"
#include "cli/data_files.h"

namespace {

// A cut name ends in an ellipsis where the user's locale is UTF-8; a
// terminal set to another character set would show its bytes as junk.
std::string_view CutMark(const CommandStreams& io) { return io.Utf8() ? "…" : "~"; }

}  // namespace

// A sorted report or a table needs every company before its first line; the
// others go out company by company as the blocks of output fill. The period
// before the current one is read along with it, in the same read, for the
// figures that compare the two.
int RunReport(const CommandLine& command, CommandStreams& io) {
  CompanyScreen screen;
  if (!screen.Start(command, io)) return 1;
  if (command.SortKey.empty() && command.Format != OutputFormat::Table) {
    ReportWriter writer(io.Out(), command.Format);
    const bool allRead = ForEachDataFile(io, command.Files, PeriodsRead::CurrentAndBefore,
                                         [&](const std::string& file, DataFileRead& read) {
                                           const ReportedCompany company = ReportedFrom(file, read);
                                           if (!screen.Keeps(company)) return true;
                                           writer.Add(company.File, company.Record, company.PeriodBefore());
                                           return io.Send() == Delivery::Done;
                                         });
    writer.Finish();
    if (io.Send(/*whole=*/true) == Delivery::Stopped) return 1;
    return allRead ? 0 : 1;
  }

  std::vector<ReportedCompany> companies;
  const bool allRead = ForEachDataFile(io, command.Files, PeriodsRead::CurrentAndBefore,
                                       [&](const std::string& file, DataFileRead& read) {
                                         ReportedCompany company = ReportedFrom(file, read);
                                         if (screen.Keeps(company)) companies.push_back(std::move(company));
                                         return true;
                                       });
  if (!command.SortKey.empty()) SortReported(companies, command.SortKey, command.Descending);
  if (command.Format == OutputFormat::Table) {
    const std::size_t width = io.Columns();
    const ReportTable table =
        FormatReportTable(companies, command.Columns.empty() ? DefaultTableColumns : command.Columns, width,
                          command.SortKey, CutMark(io));
    if (!table.LeftOut.empty()) {
      std::string leftOut;
      for (const std::string& key : table.LeftOut) leftOut += (leftOut.empty() ? "" : ", ") + key;
      io.Tell({.What = "the terminal's " + std::to_string(width) + " columns leave out " + leftOut +
                       " (a pipe or a file gets them all)"});
    }
    io.Out() << table.Text;
    if (io.Send(/*whole=*/true) == Delivery::Stopped) return 1;
    return allRead ? 0 : 1;
  }
  ReportWriter writer(io.Out(), command.Format);
  for (const ReportedCompany& company : companies) {
    writer.Add(company.File, company.Record, company.PeriodBefore());
    if (io.Send() == Delivery::Stopped) return 1;
  }
  writer.Finish();
  if (io.Send(/*whole=*/true) == Delivery::Stopped) return 1;
  return allRead ? 0 : 1;
}
