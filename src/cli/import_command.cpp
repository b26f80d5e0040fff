// --import: rows of CSV or JSON checked whole, then saved as the periods of
// data files in the current directory.

#include "cli/command_input.h"
#include "cli/commands.h"
#include "cli/interruption.h"
#include "imports/import_files.h"
#include "imports/record_import.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"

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
  const ImportTargets targets = FindImportTargets(source, command.Saving, checked);
  const std::vector<ImportedFile> files =
      GroupRowsByFile(source, targets.OfRow, command.Saving == SaveMode::Add, checked);
  EndIfInterruptedBeforeWriting(io);
  if (!checked.Ok()) {
    TellProblems(io, checked);
    return 1;
  }
  const ImportedFiles saved = SaveImportedFiles(source, checked, files, targets, command.Saving, Interruption());
  for (const std::string& line : saved.Failure) io.Tell({.What = line});
  if (*Interruption() != 0) {
    if (saved.Failure.empty()) io.Tell({.What = "interrupted once every file was imported"});
    EndInterrupted();
  }
  return saved.Failure.empty() ? 0 : 1;
}
