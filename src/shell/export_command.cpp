// --export: the stored records of each data file whole, in a form --import
// reads back.

#include <unistd.h>

#include <sstream>

#include "company/record_exchange.h"
#include "shell/command_output.h"
#include "shell/commands.h"

int RunExport(const CommandLine& command) {
  std::ostringstream buffer;
  RecordWriter writer(buffer, command.Format == OutputFormat::Json ? ExportFormat::Json : ExportFormat::Csv);
  if (Flush(buffer) == Delivery::Stopped) return 1;
  bool stopped = false;
  const bool allRead = ForEachRecord(command.Files, [&](const std::string& file, const CompanyRecord& record) {
    // The file's own name, so that the column imports as it stands.
    writer.Add(std::string_view(file).substr(file.rfind('/') + 1), record);
    if (buffer.view().size() >= 64 * 1024) stopped = Flush(buffer) == Delivery::Stopped;
    return !stopped;
  });
  if (stopped) return 1;
  writer.Finish();
  if (Flush(buffer) == Delivery::Stopped) return 1;
  return allRead ? 0 : 1;
}

