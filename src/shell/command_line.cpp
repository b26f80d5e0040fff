#include "shell/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include "company/data_file.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"

namespace {

constexpr std::string_view Version = "kestrova " KESTROVA_VERSION "\n";

constexpr std::string_view Help =
    "Usage: kestrova\n"
    "  or:  kestrova --report [--format=FORMAT] FILE...\n"
    "Basic fundamental analysis of stocks on a full-screen 80x25 terminal.\n"
    "\n"
    "Started without arguments, Kestrova runs its full-screen program in the\n"
    "current directory, where it keeps one data file NAME.KV per company.\n"
    "\n"
    "      --report         print the report of each data FILE on standard output\n"
    "                         and exit, without using the terminal's screen\n"
    "      --format=FORMAT  the report as text (the default), csv or json\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "A FILE names a data file: ACME, acme.kv and ACME.KV are the same file,\n"
    "found without regard to letter case in the current directory or in the\n"
    "directory that FILE names. In csv and json a figure that cannot be\n"
    "computed is an empty field or null; the text shows it as 0.00, as the\n"
    "report screen does.\n"
    "\n"
    "Exit status: 0 if all went well; 1 if a FILE could not be reported, the\n"
    "output could not be written, or there is no usable terminal; 2 if the\n"
    "command line is wrong. The manual page kestrova(1) tells more: the\n"
    "screens, their keys and the data files.\n";

CommandLine Asking(Action action) {
  CommandLine command;
  command.Do = action;
  return command;
}

CommandLine Misuse(std::string problem) {
  CommandLine command = Asking(Action::Misuse);
  command.Problem = std::move(problem);
  return command;
}

std::optional<ReportFormat> FormatNamed(std::string_view name) {
  if (name == "text") return ReportFormat::Text;
  if (name == "csv") return ReportFormat::Csv;
  if (name == "json") return ReportFormat::Json;
  return std::nullopt;
}

enum class Delivery { Done, Stopped };

// Writes all of text to fd. A reader that went away (a closed pipe) stops
// the run quietly, as it would any filter; any other failure is told.
Delivery WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      if (errno != EPIPE && fd != STDERR_FILENO) {
        const std::string message = std::string("kestrova: write error: ") + std::strerror(errno) + "\n";
        (void)WriteAll(STDERR_FILENO, message);
      }
      return Delivery::Stopped;
    }
    text.remove_prefix(std::size_t(written));
  }
  return Delivery::Done;
}

// Sends what the writer has put into buffer so far, and empties it.
Delivery Flush(std::ostringstream& buffer) {
  const Delivery delivery = WriteAll(STDOUT_FILENO, buffer.view());
  buffer.str({});
  return delivery;
}

void Complain(std::string_view problem) { (void)WriteAll(STDERR_FILENO, "kestrova: " + PrintableUtf8(problem) + "\n"); }

std::string_view Reason(Failure failure) { return failure == Failure::NotFound ? "not found" : "damaged"; }

// Each file's report is out before the next file is read, so that a failure
// in between shows where it happened; a failed file does not stop the rest.
int RunReport(const CommandLine& command) {
  std::ostringstream buffer;
  ReportWriter writer(buffer, command.Format);
  if (Flush(buffer) == Delivery::Stopped) return 1;
  bool allReported = true;
  for (const std::string& file : command.Files) {
    const auto [directory, baseName] = DataFileLocation(file);
    const Result<CompanyRecord> read = ReadCompanyFile(directory, baseName);
    if (!read.Ok()) {
      Complain(file + ": " + std::string(Reason(read.Error)));
      allReported = false;
      continue;
    }
    writer.Add(file, read.Value);
    if (Flush(buffer) == Delivery::Stopped) return 1;
  }
  writer.Finish();
  if (Flush(buffer) == Delivery::Stopped) return 1;
  return allReported ? 0 : 1;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  bool report = false, formatGiven = false, optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      command.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      return Asking(Action::ShowHelp);
    } else if (arg == "--version") {
      return Asking(Action::ShowVersion);
    } else if (arg == "--report") {
      report = true;
    } else if (arg == "--format" || arg.starts_with("--format=")) {
      std::string name;
      if (arg != "--format")
        name = arg.substr(std::string_view("--format=").size());
      else if (i + 1 < args.size())
        name = args[++i];
      else
        return Misuse("option '--format' requires an argument");
      const std::optional<ReportFormat> format = FormatNamed(name);
      if (!format) return Misuse("invalid format '" + name + "' (use text, csv or json)");
      command.Format = *format;
      formatGiven = true;
    } else if (const std::string option = arg.substr(0, arg.find('='));
               option == "--help" || option == "--version" || option == "--report") {
      return Misuse("option '" + option + "' doesn't allow an argument");
    } else {
      return Misuse("unrecognized option '" + arg + "'");
    }
  }
  if (report) {
    if (command.Files.empty()) return Misuse("--report needs at least one FILE");
    command.Do = Action::Report;
    return command;
  }
  if (formatGiven) return Misuse("--format goes only with --report");
  if (!command.Files.empty()) return Misuse("unexpected argument '" + command.Files.front() + "'");
  return command;
}

std::pair<std::string, std::string> DataFileLocation(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  std::string baseName = slash == std::string::npos ? file : file.substr(slash + 1);
  if (baseName.size() >= 3 && EqualIgnoringCase(std::string_view(baseName).substr(baseName.size() - 3), ".kv"))
    baseName.resize(baseName.size() - 3);
  return {std::move(directory), std::move(baseName)};
}

int RunCommandLine(const CommandLine& command) {
  switch (command.Do) {
    case Action::RunProgram:
      break;
    case Action::ShowHelp:
      return WriteAll(STDOUT_FILENO, Help) == Delivery::Done ? 0 : 1;
    case Action::ShowVersion:
      return WriteAll(STDOUT_FILENO, Version) == Delivery::Done ? 0 : 1;
    case Action::Report:
      return RunReport(command);
    case Action::Misuse:
      Complain(command.Problem);
      (void)WriteAll(STDERR_FILENO, "Try 'kestrova --help' for more information.\n");
      return 2;
  }
  return 0;
}
