#include "screen/terminal_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// These run the backend in a child process on a fresh 80x25 pseudo-terminal,
// so that the real terminal library reads the bytes a terminal sends and the
// child's way out can be checked from outside.

namespace {

using namespace std::chrono_literals;

// What the parent does next: send bytes, send a signal, then watch the output for a while.
struct Step {
  std::string Bytes;
  int Signal = 0;
  std::chrono::milliseconds Then = 100ms;
};

struct ChildRun {
  int Status = -1;
  std::string Output;
  termios Modes{};  // the terminal's modes once the child has gone
  std::vector<KeyPress> Keys;
};

using Body = void (*)(Backend& terminal, int reportFd);

// A key as three bytes on the report pipe.
void Report(int fd, KeyPress key) {
  const unsigned char bytes[3] = {key.Code, key.Scan, key.Break};
  (void)!write(fd, bytes, sizeof bytes);
}

void PresentBlankScreen(Backend& terminal, int reportFd) {
  terminal.Present(Grid{}, {0, 0, false});
  (void)!write(reportFd, "R", 1);  // set up: input may come
}

// Reports each key until q; Ctrl-Break ends the program as the console does.
void EchoKeys(Backend& terminal, int reportFd) {
  PresentBlankScreen(terminal, reportFd);
  for (;;) {
    const KeyPress key = terminal.ReadKey();
    if (key.Break) terminal.Exit(255);
    Report(reportFd, key);
    if (key.Code == 'q') return;
  }
}

void LongPause(Backend& terminal, int reportFd) {
  PresentBlankScreen(terminal, reportFd);
  terminal.PauseMs(5000);
}

void Crash(Backend& terminal, int reportFd) {
  PresentBlankScreen(terminal, reportFd);
  std::raise(SIGSEGV);
}

[[noreturn]] void Child(int slave, int reportFd, Body body) {
  login_tty(slave);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
  std::string error;
  {
    std::unique_ptr<Backend> terminal = OpenTerminal(error);
    if (!terminal) _exit(99);
    body(*terminal, reportFd);
  }  // the destructor restores the terminal
  _exit(0);
}

// Reads what is there within the time given; the child blocks if nobody reads.
void Drain(int fd, std::string& into, std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, std::max(0, static_cast<int>(left.count()))) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

ChildRun RunOnPty(Body body, const std::vector<Step>& steps) {
  ChildRun run;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(report[0]);
    Child(slave, report[1], body);
  }
  close(report[1]);

  std::string reported;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (reported.empty() && std::chrono::steady_clock::now() < deadline) {
    Drain(master, run.Output, 20ms);
    Drain(report[0], reported, 0ms);
  }
  EXPECT_EQ(reported, "R") << "the child did not get going";
  reported.clear();
  for (const Step& step : steps) {
    if (!step.Bytes.empty()) (void)!write(master, step.Bytes.data(), step.Bytes.size());
    if (step.Signal != 0) kill(pid, step.Signal);
    Drain(master, run.Output, step.Then);
  }
  while (waitpid(pid, &run.Status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the child did not end";
      kill(pid, SIGKILL);
      waitpid(pid, &run.Status, 0);
      break;
    }
    Drain(master, run.Output, 20ms);
  }
  Drain(master, run.Output, 50ms);
  Drain(report[0], reported, 0ms);
  for (std::size_t i = 0; i + 3 <= reported.size(); i += 3) {
    KeyPress key = KeyPress::Ext(static_cast<std::uint8_t>(reported[i + 1]));
    key.Code = static_cast<std::uint8_t>(reported[i]);
    key.Break = reported[i + 2] != 0;
    run.Keys.push_back(key);
  }
  tcgetattr(slave, &run.Modes);
  close(report[0]);
  close(master);
  close(slave);
  return run;
}

}  // namespace

TEST(TerminalBackendTest, TerminalInputArrivesAsOurKeys) {
  const ChildRun run = RunOnPty(EchoKeys, {
                                              {"\x1bOA"},          // Up as the terminal description has it
                                              {"\x1b[B"},          // Down in the other cursor-key mode
                                              {"\x1b[3;5~"},       // Ctrl+Del, an extended capability
                                              {"\x1b[24~"},        // F12: read whole, an ignored scan code
                                              {"\x1b[1;5D"},       // Ctrl+Left: dropped whole
                                              {"\x1b", 0, 200ms},  // a lone Esc
                                              {"\x7f\r\xc3\xa9"
                                               "a"},
                                              {"q"},
                                          });
  EXPECT_EQ(run.Keys, (std::vector<KeyPress>{Key::Up, Key::Down, Key::CtrlDel, Ext(134), Key::Esc, Key::Backspace,
                                             Key::Enter, 'a', 'q'}));
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
}

// Every way out leaves the terminal as it was: modes back, cursor visible, the
// alternate screen left, and the exit status telling how it ended.
TEST(TerminalBackendTest, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* name;
    Body body;
    std::vector<Step> steps;
    bool exited;  // else killed by a signal
    int code;     // exit code or signal
  };
  const Case cases[] = {
      {"quit through the destructor", EchoKeys, {{"q"}}, true, 0},
      {"Ctrl-C at the key wait", EchoKeys, {{"\x03"}}, true, 255},
      {"SIGTERM at the key wait", EchoKeys, {{"", SIGTERM}}, true, 128 + SIGTERM},
      {"SIGHUP in a pause", LongPause, {{"", SIGHUP}}, true, 128 + SIGHUP},
      {"SIGINT at the key wait is Ctrl-Break", EchoKeys, {{"", SIGINT}}, true, 255},
      {"a crash", Crash, {}, false, SIGSEGV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = RunOnPty(c.body, c.steps);
    if (c.exited) {
      ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
      EXPECT_EQ(WEXITSTATUS(run.Status), c.code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(run.Status)) << run.Status;
      EXPECT_EQ(WTERMSIG(run.Status), c.code);
    }
    EXPECT_EQ(run.Modes.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    EXPECT_NE(run.Modes.c_iflag & ICRNL, 0u);
    const std::size_t entered = run.Output.rfind("\x1b[?1049h");
    const std::size_t left = run.Output.rfind("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos);
    EXPECT_TRUE(left != std::string::npos && left > entered) << "still on the alternate screen";
    const std::size_t shown = run.Output.rfind("\x1b[?25h");
    EXPECT_TRUE(shown != std::string::npos && shown > run.Output.rfind("\x1b[?25l")) << "cursor left hidden";
  }
}
