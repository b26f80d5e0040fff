// --import: rows of CSV or JSON checked whole, then saved as the periods of
// data files in the current directory.

#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/interruption.h"
#include "imports/import_files.h"
#include "imports/record_import.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"

// Every row is read and checked, and the files the rows name looked for,
// before the first data file is written; every problem is told at once.
int RunImport(const CommandLine& command) {
  const InterruptionHandlers handlers;
  CommandInput input(command.Files.front());
  if (!input.IsOpen()) return 1;
  const std::string& source = input.Source();
  CheckedRows checked = ReadImport(source, input.Bytes());
  EndIfInterruptedBeforeWriting();
  input.TellReadError();
  const ImportTargets targets = FindImportTargets(source, command.Saving, checked);
  const std::vector<ImportedFile> files =
      GroupRowsByFile(source, targets.OfRow, command.Saving == SaveMode::Add, checked);
  EndIfInterruptedBeforeWriting();
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const ImportedFiles saved = SaveImportedFiles(source, checked, files, targets, command.Saving, Interruption());
  for (const std::string& line : saved.Failure) Complain(line);
  if (*Interruption() != 0) {
    if (saved.Failure.empty()) Tell("interrupted once every file was imported");
    EndInterrupted();
  }
  return saved.Failure.empty() ? 0 : 1;
}
