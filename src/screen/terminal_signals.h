#pragma once
// The terminal backend's signals and its way back: which signals end the
// program and how, the wake pipe its waits poll, and the bytes that put the
// terminal back from inside a handler. The backend decides when to act.

#include <string_view>

// Installs the handlers and makes the wake pipe; false when the pipe cannot
// be made (errno says why). Call before the terminal library starts, so that
// it finds our handlers and installs none of its own.
bool InstallSignalHandlers();
// Puts back every disposition found at the start; idempotent.
void RemoveSignalHandlers();
// Chains our SIGWINCH handler to the terminal library's, which notes the new
// size for its next read, so that this read comes now.
void ChainWindowChange();

// The read end of the wake pipe: readable once a signal has come.
int WakeFd();

// What has come since the last call; the wake pipe is drained.
struct SignalsSeen {
  int Ending = 0;          // a signal that ends the program, or 0
  bool Break = false;      // SIGINT: Ctrl-Break at the key wait
  int Stop = 0;            // SIGTSTP, SIGTTIN or SIGTTOU sent by another process: stop by it as Ctrl-Z does
  bool Continued = false;  // SIGCONT: the terminal may have been changed while stopped
};
SignalsSeen TakeSignals();

// SIGTERM and SIGHUP end the program with exit code 128 + the signal, as
// documented; every other ending signal ends it by that same signal, so the
// shell sees what it expects.
bool EndsWithExitCode(int signo);
// After the terminal is back: ends the process by signo.
[[noreturn]] void EndBySignal(int signo);

// Stops the process by signo (SIGTSTP for Ctrl-Z) as a shell's job stops,
// and returns once it is continued; the SIGCONT of that resume is taken too.
void StopForShell(int signo);

// Appends a terminfo string to the way back, without its padding ("$<5>",
// which only the library's output routine understands).
void AddToWayBack(const char* capability);
// Writes the way back to the terminal. Async-signal-safe, for every way out.
void WriteWayBack();
