#include "screen/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What the handlers share with the program: the signal of each kind that came
// last, or 0. Async-signal-safe calls only in the handlers: no curses, no
// stdio, no allocation.
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t breakSignal = 0;
volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t continued = 0;
int wakeRead = -1;
int wakeWrite = -1;  // non-blocking
struct sigaction libraryWinch {};

// The way back, captured at start-up because terminfo is not safe in a handler.
char wayBack[512];
volatile std::sig_atomic_t wayBackLength = 0;
termios savedModes{};
volatile std::sig_atomic_t haveSavedModes = 0;

void Wake() {
  // A full pipe already means a pending wake-up, so the result does not matter.
  const char byte = 0;
  (void)!write(wakeWrite, &byte, 1);
}

// Record and wake: the program acts at its next wait, where it can restore
// the terminal with the terminal library.
template <volatile std::sig_atomic_t& seen>
void Record(int signo) {
  const int saved = errno;
  seen = signo;
  Wake();
  errno = saved;
}

void OnWindowChange(int signo) {
  const int saved = errno;
  if ((libraryWinch.sa_flags & SA_SIGINFO) == 0 && libraryWinch.sa_handler != SIG_DFL &&
      libraryWinch.sa_handler != SIG_IGN)
    libraryWinch.sa_handler(signo);
  Wake();
  errno = saved;
}

// Stops the process by signo as its default action would, and returns once it
// is continued. Async-signal-safe; inside a handler signo is blocked, so it
// stops at the unblocking. An orphaned process group goes straight on.
void StopBy(int signo) {
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signo, &stop, &ours);
  raise(signo);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigaction(signo, &ours, nullptr);
}

// SIGTTIN and SIGTTOU. From the kernel they mean that the program touched its
// terminal from the background, where the terminal and its modes belong to
// the foreground job: stop at once, as the default action does, changing
// nothing, and the interrupted call goes on once the program is back in the
// foreground. Sent by another process to the foreground program they are a
// stop like SIGTSTP, which puts the terminal back first at the next wait.
void OnTerminalStop(int signo) {
  const int saved = errno;
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    StopBy(signo);
  } else {
    stopAsked = signo;
    Wake();
  }
  errno = saved;
}

// Faults and signals that must end the program where it stands. SA_RESETHAND
// has already made the action the default one, so the signal raised again
// ends the process with the status it would have had.
void OnCrashSignal(int signo) {
  WriteWayBack();
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  raise(signo);
}

enum class Kind { EndAtWait, EndAtWaitUnlessIgnored, Break, Crash, Stop, TerminalStop, Continue };

struct HandledSignal {
  int Signo;
  Kind How;
};

// Every signal whose default action ends the process, and the stops and the
// continue of a shell's job control. SIGXFSZ is left out: the program ignores
// it so that a write past the size limit fails as a full disk does. A signal
// that was ignored when the program started, as a parent may arrange for a
// pipeline, stays ignored.
std::vector<HandledSignal> HandledSignals() {
  std::vector<HandledSignal> list = {
      {SIGTERM, Kind::EndAtWait},
      {SIGHUP, Kind::EndAtWait},
      {SIGINT, Kind::Break},
      {SIGSEGV, Kind::Crash},
      {SIGBUS, Kind::Crash},
      {SIGFPE, Kind::Crash},
      {SIGILL, Kind::Crash},
      {SIGABRT, Kind::Crash},
      {SIGQUIT, Kind::Crash},
      {SIGSYS, Kind::Crash},
      {SIGTRAP, Kind::Crash},
      {SIGXCPU, Kind::Crash},  // the program may be too busy to reach a wait
      {SIGUSR1, Kind::EndAtWaitUnlessIgnored},
      {SIGUSR2, Kind::EndAtWaitUnlessIgnored},
      {SIGALRM, Kind::EndAtWaitUnlessIgnored},
      {SIGVTALRM, Kind::EndAtWaitUnlessIgnored},
      {SIGPROF, Kind::EndAtWaitUnlessIgnored},
      {SIGIO, Kind::EndAtWaitUnlessIgnored},
      {SIGPIPE, Kind::EndAtWaitUnlessIgnored},
#ifdef SIGPWR
      {SIGPWR, Kind::EndAtWaitUnlessIgnored},
#endif
#ifdef SIGSTKFLT
      {SIGSTKFLT, Kind::EndAtWaitUnlessIgnored},
#endif
      {SIGTSTP, Kind::Stop},
      {SIGTTIN, Kind::TerminalStop},
      {SIGTTOU, Kind::TerminalStop},
      {SIGCONT, Kind::Continue},
  };
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) list.push_back({signo, Kind::EndAtWaitUnlessIgnored});
  return list;
}

struct Installed {
  int Signo;
  struct sigaction Previous;
};
std::vector<Installed> installed;

void Install(int signo, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, previous);
}

}  // namespace

bool InstallSignalHandlers() {
  if (!installed.empty()) return true;
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  for (const HandledSignal& s : HandledSignals()) {
    struct sigaction previous {};
    sigaction(s.Signo, nullptr, &previous);
    const bool keepIgnored = s.How == Kind::EndAtWaitUnlessIgnored || s.How == Kind::TerminalStop;
    if (keepIgnored && previous.sa_handler == SIG_IGN) continue;
    switch (s.How) {
      case Kind::Crash:
        Install(s.Signo, OnCrashSignal, static_cast<int>(SA_RESETHAND), nullptr);
        break;
      case Kind::Break:
        Install(s.Signo, Record<breakSignal>, SA_RESTART, nullptr);
        break;
      case Kind::Stop:
        Install(s.Signo, Record<stopAsked>, SA_RESTART, nullptr);
        break;
      case Kind::TerminalStop:
        Install(s.Signo, OnTerminalStop, SA_RESTART, nullptr);
        break;
      case Kind::Continue:
        Install(s.Signo, Record<continued>, SA_RESTART, nullptr);
        break;
      default:
        Install(s.Signo, Record<endingSignal>, SA_RESTART, nullptr);
        break;
    }
    installed.push_back({s.Signo, previous});
  }
  return true;
}

void ChainWindowChange() {
  struct sigaction previous {};
  sigaction(SIGWINCH, nullptr, &libraryWinch);
  Install(SIGWINCH, OnWindowChange, SA_RESTART, &previous);
  installed.push_back({SIGWINCH, previous});
}

void RemoveSignalHandlers() {
  // The window-change handler was installed last and goes first, so that the
  // library's own handler is not called through ours any more.
  for (auto it = installed.rbegin(); it != installed.rend(); ++it) sigaction(it->Signo, &it->Previous, nullptr);
  installed.clear();
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

int WakeFd() { return wakeRead; }

SignalsSeen TakeSignals() {
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
  SignalsSeen seen;
  seen.Ending = endingSignal;
  seen.Break = breakSignal != 0;
  seen.Stop = stopAsked;
  seen.Continued = continued != 0;
  breakSignal = 0;
  stopAsked = 0;
  continued = 0;
  return seen;
}

bool EndsWithExitCode(int signo) { return signo == SIGTERM || signo == SIGHUP; }

void EndBySignal(int signo) {
  std::signal(signo, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
  std::_Exit(128 + signo);  // not reached: the default action of every ending signal ends the process
}

void StopForShell(int signo) {
  StopBy(signo);
  continued = 0;
}

void AddToWayBack(const char* capability) {
  if (capability == nullptr) return;
  std::size_t length = static_cast<std::size_t>(wayBackLength);
  for (const char* s = capability; *s != '\0' && length < sizeof wayBack; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    wayBack[length++] = *s;
  }
  wayBackLength = static_cast<std::sig_atomic_t>(length);
}

void WriteWayBack() {
  std::size_t done = 0;
  const auto length = static_cast<std::size_t>(wayBackLength);
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, wayBack + done, length - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0 || errno != EINTR)
      return;
  }
}
