// --import: rows of CSV or JSON checked whole, then saved as data files in
// the current directory.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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

volatile std::sig_atomic_t interruption = 0;

void OnInterruption(int signo) { interruption = signo; }

// Ctrl-C, SIGTERM and SIGHUP only note that the import is to end: the save
// looks between its files and, until the first file is put in place, removes
// what it wrote; after that the signal waits until every file is in place,
// as if it were blocked. A signal ignored from the start (nohup) stays ignored.
class InterruptionHandlers {
 public:
  InterruptionHandlers() {
    struct sigaction noting {};
    noting.sa_handler = OnInterruption;
    sigemptyset(&noting.sa_mask);
    // No SA_RESTART: a read of a slow input ends at once, to look at the note.
    for (std::size_t i = 0; i < Signals.size(); ++i) {
      installed_[i] = ::sigaction(Signals[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                      ::sigaction(Signals[i], &noting, nullptr) == 0;
    }
  }
  ~InterruptionHandlers() {
    for (std::size_t i = 0; i < Signals.size(); ++i)
      if (installed_[i]) ::sigaction(Signals[i], &previous_[i], nullptr);
  }
  InterruptionHandlers(const InterruptionHandlers&) = delete;
  InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;

 private:
  static constexpr std::array<int, 3> Signals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
};

// After what was told: the process ends by the signal that came, so that
// the shell sees the import was interrupted.
[[noreturn]] void EndInterrupted() {
  const int signo = interruption;
  std::signal(signo, SIG_DFL);
  std::raise(signo);
  std::_Exit(128 + signo);  // not reached: each of these signals ends the process by default
}

}  // namespace

// Every row is read and checked, and the files it would replace looked for,
// before the first data file is written.
int RunImport(const CommandLine& command) {
  const InterruptionHandlers handlers;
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
      if (interruption != 0) return std::nullopt;
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return std::size_t(got);
      if (errno != EINTR) {
        readError = errno;
        return std::nullopt;
      }
    }
  });
  if (interruption == 0 && checked.Ok() && !command.Replace) CheckNoneExist(source, checked.Rows, checked);
  if (interruption != 0) {
    Tell("interrupted: nothing was imported");
    EndInterrupted();
  }
  if (readError != 0) Tell(source + ": " + std::strerror(readError));
  if (!checked.Ok()) {
    TellProblems(checked);
    return 1;
  }
  const std::vector<std::string> failure = SaveImportedRows(source, checked.Rows, command.Replace, &interruption);
  for (const std::string& line : failure) Complain(line);
  if (interruption != 0) {
    if (failure.empty()) Tell("interrupted once every file was imported");
    EndInterrupted();
  }
  return failure.empty() ? 0 : 1;
}
