// --import: rows of CSV or JSON checked whole, then saved as data files in
// the current directory.

#include "company/import_files.h"
#include "company/record_import.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"
#include "shell/command_output.h"
#include "shell/commands.h"
#include "shell/interruption.h"

namespace {

void TellProblems(const CheckedRows& checked) {
  for (const std::string& problem : checked.Problems) Tell(problem);
  if (checked.ProblemCount > checked.Problems.size())
    Tell("and " + std::to_string(checked.ProblemCount - checked.Problems.size()) + " more problems");
  Tell("nothing was imported");
}

}  // namespace

// Every row is read and checked, and the files it would replace looked for,
// before the first data file is written.
int RunImport(const CommandLine& command) {
  const InterruptionHandlers handlers;
  CommandInput input(command.Files.front());
  if (!input.IsOpen()) return 1;
  const std::string& source = input.Source();
  CheckedRows checked = ReadImport(source, input.Bytes());
  EndIfInterruptedBeforeWriting();
  if (checked.Ok() && !command.Replace) CheckNoneExist(source, checked.Rows, checked);
  EndIfInterruptedBeforeWriting();
  input.TellReadError();
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const ImportedFiles saved = SaveImportedRows(source, checked.Rows,
                                               command.Replace ? SaveMode::Replace : SaveMode::New, Interruption());
  for (const std::string& line : saved.Failure) Complain(line);
  if (*Interruption() != 0) {
    if (saved.Failure.empty()) Tell("interrupted once every file was imported");
    EndInterrupted();
  }
  return saved.Failure.empty() ? 0 : 1;
}
