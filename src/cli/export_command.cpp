// --export: every period of each data file whole, under the file's own name,
// in a form --import reads back; with --where only the companies whose
// latest period passes it.

#include <string>

#include "cli/commands.h"
#include "cli/data_files.h"
#include "platform/cp437.h"
#include "record/record_exchange.h"

namespace {

// Why the file cannot be restored from what an export would write; empty
// when it can. Output never carries a control byte or invalid UTF-8, so such
// a name would come back as another one; and an import takes no file of
// more periods than a data file is read for.
std::string WhyNotExported(const DataFileRead& read) {
  for (std::size_t pos = 0; pos < read.Name.size();)
    if (!NextUtf8(read.Name, pos)) return "its name is not valid UTF-8";
  if (PrintableUtf8(read.Name) != read.Name) return "its name holds a control character";
  if (read.PeriodCount > read.Periods.size())
    return "it holds " + std::to_string(read.PeriodCount) + " periods, more than the " + std::to_string(MaxPeriods) +
           " an import restores";
  return "";
}

// What is said of a damaged file: the damage, and its whole periods
// exported, unless there are none or they cannot be restored as they are.
std::string DamageTold(const DataFileRead& read) {
  std::string told = "damaged: " + read.Damage;
  if (read.Periods.empty() || !WhyNotExported(read).empty()) return told;
  const std::uint64_t whole = read.PeriodCount;
  return told + "; its " + std::to_string(whole) + (whole == 1 ? " whole period is" : " whole periods are") +
         " exported";
}

}  // namespace

int RunExport(const CommandLine& command, CommandStreams& io) {
  CompanyScreen screen;
  if (!screen.Start(command, io)) return 1;
  RecordWriter writer(io.Out(), command.Format);
  bool allExported = true;
  const bool allRead =
      ForEachDataFile(io, command.Files, PeriodsRead::AllOfDamaged, [&](const std::string& label, DataFileRead& read) {
        // What can be saved of a damaged file is, so that --import --replace can mend it.
        if (!read.Damage.empty()) {
          io.Tell({.Kind = Failure::BadData, .Where = label, .What = DamageTold(read)});
          allExported = false;
          if (read.Periods.empty()) return true;
        }
        if (!screen.Keeps(ReportedFrom(read.Name, read))) return true;
        if (const std::string why = WhyNotExported(read); !why.empty()) {
          io.Tell({.Kind = Failure::Refused, .Where = read.Name, .What = "not exported: " + why});
          allExported = false;
          return true;
        }
        for (const CompanyRecord& period : read.Periods) writer.Add(read.Name, period);
        return io.Send() == Delivery::Done;
      });
  writer.Finish();
  if (io.Send(/*whole=*/true) == Delivery::Stopped) return 1;
  return allRead && allExported ? 0 : 1;
}
