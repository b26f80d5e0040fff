// The program entry: the command line first; only a run without arguments
// opens the terminal, starts the console and runs Kestrova.

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "screen/console.h"
#include "screen/terminal_backend.h"
#include "screens/main_screen.h"

int main(int argc, char* argv[]) {
  // A file that would grow past the size limit (ulimit -f) must fail its
  // write, to be reported like a full disk, instead of ending the program
  // with the terminal still in the program's modes.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.Do != Action::RunProgram) return RunCommandLine(command);

  std::string error;
  std::unique_ptr<Backend> terminal = OpenTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "kestrova: %s\n", error.c_str());
    return 1;
  }
  Console console(*terminal);
  StartConsole(console);
  std::set_new_handler([] { FatalStop(203, "memory"); });
  ScreenState state;
  const int code = RunKestrova(state);
  terminal->Restore();
  return code;
}
