#pragma once
// How a command that writes data files is interrupted: Ctrl-C, SIGTERM and
// SIGHUP only note that it is to end, and the command ends at a point where
// the directory is whole, by that same signal.

#include <array>
#include <csignal>

#include "cli/command_output.h"

// For its scope the three signals set Interruption() instead of ending the
// process. A signal ignored from the start (nohup) stays ignored.
class InterruptionHandlers {
 public:
  InterruptionHandlers();
  ~InterruptionHandlers();
  InterruptionHandlers(const InterruptionHandlers&) = delete;
  InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;

 private:
  static constexpr std::array<int, 3> Signals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
};

// The signal that came, or 0; what a batch save looks at between its files.
const volatile std::sig_atomic_t* Interruption();

// Where nothing is written yet: when a signal came, tells that nothing was
// imported and ends the process by it.
void EndIfInterruptedBeforeWriting(CommandStreams& io);

// After what was told: the process ends by the signal that came, so that the
// shell sees the command was interrupted.
[[noreturn]] void EndInterrupted();
