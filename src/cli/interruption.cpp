#include "cli/interruption.h"

#include <signal.h>

#include <cstdlib>

namespace {

volatile std::sig_atomic_t interruption = 0;

void OnInterruption(int signo) { interruption = signo; }

}  // namespace

InterruptionHandlers::InterruptionHandlers() {
  struct sigaction noting {};
  noting.sa_handler = OnInterruption;
  sigemptyset(&noting.sa_mask);
  // No SA_RESTART: a read of a slow input ends at once, to look at the note.
  for (std::size_t i = 0; i < Signals.size(); ++i) {
    installed_[i] = ::sigaction(Signals[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                    ::sigaction(Signals[i], &noting, nullptr) == 0;
  }
}

InterruptionHandlers::~InterruptionHandlers() {
  for (std::size_t i = 0; i < Signals.size(); ++i)
    if (installed_[i]) ::sigaction(Signals[i], &previous_[i], nullptr);
}

const volatile std::sig_atomic_t* Interruption() { return &interruption; }

void EndIfInterruptedBeforeWriting(CommandStreams& io) {
  if (interruption == 0) return;
  io.Tell({.Kind = Failure::Interrupted, .What = "interrupted: nothing was imported"});
  EndInterrupted();
}

void EndInterrupted() {
  const int signo = interruption;
  std::signal(signo, SIG_DFL);
  std::raise(signo);
  std::_Exit(128 + signo);  // not reached: each of these signals ends the process by default
}
