// --import: rows of CSV or JSON checked whole, then saved as the periods of
// data files in the current directory.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// Every row is read and checked, and the files the rows name looked for,
// before the first data file is written; every problem is told at once.
int RunImport(const CommandLine& command) {
  const std::string& file = command.Files.front();
  const bool standardInput = file == "-";
  const std::string source = standardInput ? "(standard input)" : PrintableUtf8(file);
  FileHandle opened(standardInput ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!standardInput && !opened.IsOpen()) {
    Tell(source + ": " + std::strerror(errno));
    return 1;
  }
  const int fd = standardInput ? STDIN_FILENO : opened.Fd();
  int readError = 0;
  CheckedRows checked = ReadImport(source, [&](std::span<char> buffer) -> std::optional<std::size_t> {
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) {
        readError = errno;
        return std::nullopt;
      }
    }
  });
  if (readError != 0) Tell(source + ": " + std::strerror(readError));
  const std::vector<std::string> targets = FindImportTargets(source, command.Saving, checked);
  const std::vector<ImportedFile> files =
      GroupRowsByFile(source, targets, command.Saving == SaveMode::Add, checked);
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const std::vector<std::string> failure = SaveImportedFiles(source, checked, files, command.Saving);
  for (const std::string& line : failure) Complain(line);
  return failure.empty() ? 0 : 1;
}
