// The program entry: opens the terminal, starts the console and runs Kestrova.

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "screen/console.h"
#include "screen/terminal_backend.h"
#include "shell/main_screen.h"

int main() {
  std::string error;
  std::unique_ptr<Backend> terminal = OpenTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "kestrova: %s\n", error.c_str());
    return 1;
  }
  Console console(*terminal);
  StartConsole(console);
  std::set_new_handler([] { FatalStop(203, "memory"); });
  const int code = RunKestrova();
  terminal->Restore();
  return code;
}
