// --import: rows of CSV or JSON checked whole, then saved as data files in
// the current directory.

#include "company/import_files.h"
#include "company/record_import.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"
#include "shell/command_output.h"
#include "shell/commands.h"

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
  CommandInput input(command.Files.front());
  if (!input.IsOpen()) return 1;
  const std::string& source = input.Source();
  CheckedRows checked = ReadImport(source, input.Bytes());
  input.TellReadError();
  if (checked.Ok() && !command.Replace) CheckNoneExist(source, checked.Rows, checked);
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const ImportedFiles saved =
      SaveImportedRows(source, checked.Rows, command.Replace ? SaveMode::Replace : SaveMode::New);
  for (const std::string& line : saved.Failure) Complain(line);
  return saved.Failure.empty() ? 0 : 1;
}

