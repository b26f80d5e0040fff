// The run of a command line: the command it asks for on the streams given,
// and the process's own streams for a real run.

#include <unistd.h>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "cli/process_output.h"

int RunCommand(const CommandLine& command, CommandStreams& io) {
  switch (command.Do) {
    case Action::RunProgram:
      break;
    case Action::ShowHelp:
      io.Out() << HelpText();
      return io.Send(/*whole=*/true) == Delivery::Done ? 0 : 1;
    case Action::ShowVersion:
      io.Out() << VersionText();
      return io.Send(/*whole=*/true) == Delivery::Done ? 0 : 1;
    case Action::Report:
      return RunReport(command, io);
    case Action::Export:
      return RunExport(command, io);
    case Action::Import:
      return RunImport(command, io);
    case Action::History:
      return RunHistory(command, io);
    case Action::ImportFacts:
      return command.TickersFile.empty() ? RunImportFacts(command, io) : RunImportBulkFacts(command, io);
    case Action::Misuse:
      io.TellMisuse(command.Error);
      return 2;
  }
  return 0;
}

int RunCommandLine(const CommandLine& command) {
  CommandStreams io([](std::string_view text) { return WriteAll(STDOUT_FILENO, text); },
                    [](std::string_view text) { return WriteAll(STDERR_FILENO, text); }, TerminalColumns(),
                    UserLocaleIsUtf8());
  return RunCommand(command, io);
}
