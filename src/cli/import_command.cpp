// --import: rows of CSV or JSON checked whole, then saved as the periods of
// data files in the current directory.

#include "cli/command_input.h"
#include "cli/commands.h"
#include "cli/interruption.h"
#include "cli/period_changes.h"
#include "imports/import_batch.h"
#include "imports/record_import.h"

// Every row is read and checked, and the files the rows name looked for,
// before the first data file is written; every problem is told at once.
int RunImport(const CommandLine& command, CommandStreams& io) {
  const InterruptionHandlers handlers;
  CommandInput input(command.Files.front(), io);
  if (!input.IsOpen()) return 1;
  const std::string& source = input.Source();
  CheckedRows checked = ReadImport(source, input.Bytes());
  EndIfInterruptedBeforeWriting(io);
  input.TellReadError();
  const ImportBatch batch = ImportRows(source, std::move(checked), command.Saving, Interruption());
  TellProblems(io, batch);
  if (batch.Ended == BatchEnd::Saved)
    for (const SavedFile& file : batch.Files.Saved) TellPeriodChanges(io, file);
  if (batch.Ended == BatchEnd::Refused) return 1;
  if (*Interruption() != 0) {
    if (batch.Ended == BatchEnd::Saved) io.Tell({.What = "interrupted once every file was imported"});
    EndInterrupted();
  }
  return batch.Ended == BatchEnd::Saved ? 0 : 1;
}
