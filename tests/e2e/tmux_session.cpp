/*
 * Runs a program in a private tmux server by starting the tmux client as short child processes.
 * Commands to the server go through Tmux, which calls RunProcess and turns a time-out or bad exit
 * into a failed assertion; screen reads pass on to ParseCapture, where ApplySgr keeps the current
 * colours in a pen. A command's results take another path: Run has the shell write files under
 * root_, which WaitForExit, Stderr and TerminalRestored read. Call Run, then WaitForExit, then
 * ExitCode or TerminalRestored, because Run clears the exit code and WaitForExit sets it again.
 */
#include "tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PollEvery = std::chrono::milliseconds(20);
// tmux answers in milliseconds; this only bounds a wedged client.
constexpr auto TmuxCommandLimit = std::chrono::seconds(5);
constexpr const char* SessionName = "e2e";
constexpr const char* Prompt = "e2e$ ";

// Status stays -1 when the pipes or the fork failed; Tmux takes that for an abnormal end, so no
// separate error flag is needed.
struct ProcessResult {
  int Status = -1;  // as waitpid gives it
  bool TimedOut = false;
  std::string Out;
  std::string Err;
};

// Needed because RunProcess uses execve, which does not search PATH. The first executable match
// wins; with no match the bare name comes back, which execve looks up in the current directory.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// The test's own environment for tmux itself, without the variables that
// would point it at a tmux server the test may be running inside.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // LC_ALL is dropped because it is appended below; with two entries of one name, getenv would
    // find the earlier one.
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=") || entry.starts_with("LC_ALL=")) continue;
    env.emplace_back(entry);
  }
  // capture-pane hands the cells over as UTF-8 only to a UTF-8 client.
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// Runs argv with stdin from /dev/null and collects both outputs; a process
// still running at the deadline is killed.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Clock::duration limit) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps spare pipe ends out of started programs. new-session leaves a server running,
  // and if that held a write end, the read loop would see no end of file before the deadline.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  // The pointer arrays are built before the fork because the child of a threaded process may only
  // make async-signal-safe calls, which rules out allocation. They point into argv and env, which
  // outlive the call.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    execve(args[0], args.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process, whose pending
    // output could otherwise be written twice.
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }

  const auto deadline = Clock::now() + limit;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  bool failed = false;
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other once that is full. The loop ends when both have closed.
  for (int openPipes = 2; openPipes > 0;) {
    // Rounds down, so less than one millisecond left counts as timed out. A poll that merely runs
    // out of time leaves revents at 0 and comes back here.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.TimedOut = true;
      break;
    }
    if (poll(fds, 2, int(left)) < 0 && errno != EINTR) {
      failed = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores an entry with a negative descriptor, and the clean-up after the loop uses
        // the same mark to avoid closing it twice.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  // The kill must come before waitpid, which would otherwise wait for a process that is still
  // running.
  if (result.TimedOut || failed) kill(pid, SIGKILL);
  while (waitpid(pid, &result.Status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// An empty file gives an empty string, a file that cannot be opened gives nullopt. WaitForExit
// relies on the second case to tell that the command has not ended yet.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TrimNewline(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Two digits a byte with blanks between, so ESC [ A becomes "1b 5b 41". The unsigned loop variable
// matters: a negative char would print as more than two digits.
std::string Hex(std::string_view bytes) {
  std::string out;
  char pair[4];
  for (const unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    if (!out.empty()) out += ' ';
    out += pair;
  }
  return out;
}

// Splits an SGR parameter string at ';'; each part keeps its ':' sub-parameters.
std::vector<std::vector<int>> SgrParams(std::string_view params) {
  // "1;38:5:9" gives {{1}, {38, 5, 9}}. Empty parameters give {{0}}, so ESC[m acts as a reset, and
  // every group has at least one value, which lets callers use front() unchecked.
  std::vector<std::vector<int>> groups;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(params.find(';', start), params.size());
    std::vector<int> group;
    std::string_view part = params.substr(start, end - start);
    std::size_t subStart = 0;
    while (true) {
      const std::size_t subEnd = std::min(part.find(':', subStart), part.size());
      int value = 0;  // an empty parameter counts as 0
      std::from_chars(part.data() + subStart, part.data() + subEnd, value);
      group.push_back(value);
      if (subEnd == part.size()) break;
      subStart = subEnd + 1;
    }
    groups.push_back(group);
    if (end == params.size()) break;
    start = end + 1;
  }
  return groups;
}

// 38 and 48 take their colour from the sub-parameters ("38:5:n", "38:2::r:g:b")
// or from the parameters that follow ("38;5;n", "38;2;r;g;b").
int ExtendedColour(const std::vector<std::vector<int>>& groups, std::size_t& i) {
  std::vector<int> params(groups[i].begin() + 1, groups[i].end());
  const bool colonForm = !params.empty();
  if (!colonForm)
    for (std::size_t j = i + 1; j < groups.size(); ++j) params.push_back(groups[j].front());
  int colour = -1;
  std::size_t used = 0;
  if (params.size() >= 2 && params[0] == 5) {
    colour = params[1];
    used = 2;
  } else if (params.size() >= 4 && params[0] == 2) {
    // The colon form may carry a colour-space id before the three channels.
    const std::size_t channels = colonForm && params.size() >= 5 ? 2 : 1;
    // 38;2;255;128;0 gives RgbColour | 0xFF8000, that is 0x1FF8000. The extra bit keeps direct
    // colours apart from palette indexes: without it, the channels 0, 0, 5 would read as palette
    // colour 5.
    colour = PaneCell::RgbColour | (params[channels] << 16) | (params[channels + 1] << 8) | params[channels + 2];
    used = channels + 3;
  }
  // Steps over the parameters used for the colour; the caller's ++i then passes the last one. In
  // 38;5;1 this adds 2, so 5 and 1 are not applied as blink and bold. An unknown form consumes
  // nothing and gives -1.
  if (!colonForm) i += used;
  return colour;
}

void ApplySgr(std::string_view params, PaneCell& pen) {
  const std::vector<std::vector<int>> groups = SgrParams(params);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int code = groups[i].front();
    switch (code) {
      case 0: {
        const std::string glyph = pen.Glyph;
        pen = PaneCell{};
        pen.Glyph = glyph;
        break;
      }
      case 1:
        pen.Bold = true;
        break;
      case 2:
        pen.Dim = true;
        break;
      case 3:
        pen.Italic = true;
        break;
      case 4:
        pen.Underline = groups[i].size() < 2 || groups[i][1] != 0;
        break;
      case 5:
      case 6:
        pen.Blink = true;
        break;
      case 7:
        pen.Reverse = true;
        break;
      case 8:
        pen.Hidden = true;
        break;
      case 9:
        pen.Strike = true;
        break;
      case 21:
        pen.Underline = true;
        break;
      case 22:
        pen.Bold = pen.Dim = false;
        break;
      case 23:
        pen.Italic = false;
        break;
      case 24:
        pen.Underline = false;
        break;
      case 25:
        pen.Blink = false;
        break;
      case 27:
        pen.Reverse = false;
        break;
      case 28:
        pen.Hidden = false;
        break;
      case 29:
        pen.Strike = false;
        break;
      case 38:
        pen.Fg = ExtendedColour(groups, i);
        break;
      case 39:
        pen.Fg = -1;
        break;
      case 48:
        pen.Bg = ExtendedColour(groups, i);
        break;
      case 49:
        pen.Bg = -1;
        break;
      case 58:
        // Called only for its step on i: in 58;5;31 the 5 and 31 would otherwise count as blink
        // and a red foreground.
        ExtendedColour(groups, i);
        break;  // underline colour: skipped, not read as colours
      default:
        if (code >= 30 && code <= 37)
          pen.Fg = code - 30;
        else if (code >= 40 && code <= 47)
          pen.Bg = code - 40;
        else if (code >= 90 && code <= 97)
          pen.Fg = code - 90 + 8;
        else if (code >= 100 && code <= 107)
          pen.Bg = code - 100 + 8;
        break;
    }
  }
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte stands for itself
}

// The whole text must be a number: "25" gives 25, while "25x", an empty text and an overflowing
// value give the fallback. ProgramPid depends on this to pass over /proc entries that are not
// processes.
int ToInt(std::string_view text, int fallback) {
  int value = fallback;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

const PaneCell& PaneScreen::At(int row, int col) const {
  // Static because At returns a reference that must outlive the call. The failure is non-fatal, so
  // the caller goes on with "?" as the glyph.
  static const PaneCell outside{.Glyph = "?"};
  if (row < 1 || row > int(Cells.size()) || col < 1 || col > int(Cells[row - 1].size())) {
    ADD_FAILURE() << "cell (" << row << ", " << col << ") is off the screen";
    return outside;
  }
  return Cells[row - 1][col - 1];
}

std::string PaneScreen::Text(int row, int col, int width) const {
  std::string text;
  for (int c = col; c < col + width; ++c) text += At(row, c).Glyph;
  return text;
}

std::string PaneScreen::Row(int row) const {
  return Text(row, 1, row >= 1 && row <= int(Cells.size()) ? int(Cells[row - 1].size()) : 1);
}

std::vector<std::string> PaneScreen::Rows() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= int(Cells.size()); ++r) rows.push_back(Row(r));
  return rows;
}

bool PaneScreen::Contains(std::string_view text) const {
  for (int r = 1; r <= int(Cells.size()); ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

std::string PaneScreen::Dump() const {
  std::string out;
  const std::size_t width = Cells.empty() ? 0 : Cells.front().size();
  const std::string rule = "   +" + std::string(width, '-') + "+\n";
  out += rule;
  char number[16];
  for (int r = 1; r <= int(Cells.size()); ++r) {
    std::snprintf(number, sizeof number, "%2d |", r);
    out += number + Row(r) + "|\n";
  }
  out += rule;
  return out;
}

PaneScreen ParseCapture(std::string_view captured, int rows, int cols) {
  PaneScreen screen;
  screen.Cells.assign(std::size_t(rows), std::vector<PaneCell>(std::size_t(cols)));
  // tmux writes only the changes from the cell before, across line ends too,
  // so the pen carries from one line to the next.
  PaneCell pen;
  int row = 0, col = 0;
  std::size_t i = 0;
  while (i < captured.size() && row < rows) {
    const char ch = captured[i];
    if (ch == '\n') {
      ++row;
      col = 0;
      ++i;
    } else if (ch == '\033' && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
      // Only a sequence ending in m is applied; others are skipped whole. For ESC[1;31m the text
      // passed on is "1;31". A sequence cut off by the end of the input applies nothing, and the
      // next step ends the loop.
      if (end < captured.size() && captured[end] == 'm') ApplySgr(captured.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(ch)), captured.size() - i);
      if (col < cols) {
        PaneCell& cell = screen.Cells[std::size_t(row)][std::size_t(col)];
        cell = pen;
        cell.Glyph = std::string(captured.substr(i, length));
      }
      ++col;
      i += length;
    }
  }
  return screen;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

std::optional<long> CpuTicks(pid_t pid) {
  const std::optional<std::string> stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  // The command name may hold blanks and parentheses; the fields follow the last ')'.
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state (3), ..., utime (14), stime (15).
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  if (!fields) return std::nullopt;
  return utime + stime;
}

TmuxSession::TmuxSession(TmuxOptions options) {
  static std::atomic<int> counter{0};
  server_ = "kestrova-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);

  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name. root_ is set only
  // after success, and the destructor takes an empty root_ as nothing to undo.
  if (!mkdtemp(pattern.data())) {
    setupError_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  root_ = pattern;
  workDir_ = options.WorkDir;
  if (workDir_.empty()) {
    // The command's files stay out of the directory the program lists.
    workDir_ = root_ + "/work";
    std::error_code error;
    if (!std::filesystem::create_directory(workDir_, error)) {
      setupError_ = "cannot create " + workDir_ + ": " + error.message();
      return;
    }
  }

  // env -i starts the shell with only the variables added below, dropping also those tmux sets
  // itself, such as TMUX. env then replaces itself with the shell, so the pane's process id is the
  // shell's.
  std::vector<std::string> args = {
      "new-session", "-d",     "-x", std::to_string(Cols), "-y", std::to_string(Rows), "-s", SessionName,
      "-c",          workDir_, "--", "/usr/bin/env",       "-i"};
  const char* path = std::getenv("PATH");
  args.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  args.push_back("HOME=" + root_);
  args.push_back("LANG=C.UTF-8");
  args.push_back(std::string("PS1=") + Prompt);
  if (const char* tz = std::getenv("TZ")) args.push_back(std::string("TZ=") + tz);
  // A sanitizer build of the program reads its options here, among them the
  // suppressions for the terminal library's own leaks.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) args.push_back(std::string(name) + "=" + value);
  if (!options.Term.empty()) args.push_back("TERM=" + options.Term);
  // These come after the fixed entries because env lets a later value of a name replace an earlier
  // one, so a test can override HOME.
  for (const std::string& entry : options.Env) args.push_back(entry);
  args.push_back("/bin/sh");
  // Without a client, "manual" keeps the window at the size it was made with.
  args.insert(args.end(), {";", "set-option", "-g", "window-size", "manual", ";", "set-option", "-g", "status", "off"});
  // A lone ";" argument separates tmux commands, so the options are set in the same client call
  // that makes the session, before any command is typed.
  if (!options.AlternateScreen) args.insert(args.end(), {";", "set-option", "-gw", "alternate-screen", "off"});
  if (auto started = Tmux(args); !started) {
    setupError_ = started.message();
    return;
  }

  std::string facts;
  if (auto asked = Tmux({"display-message", "-p", "-t", SessionName,
                         "#{pid} #{pane_pid} #{pane_width}x#{pane_height} #{socket_path}"},
                        &facts);
      !asked) {
    setupError_ = asked.message();
    return;
  }
  std::istringstream read(facts);
  std::string serverPid, shellPid, size;
  read >> serverPid >> shellPid >> size;
  std::getline(read >> std::ws, socketPath_);
  shellPid_ = ToInt(shellPid, -1);
  if (size != std::to_string(Cols) + "x" + std::to_string(Rows)) {
    setupError_ = "the pane is " + size + ", not " + std::to_string(Cols) + "x" + std::to_string(Rows);
    return;
  }

  // A test killed at its time-out never runs the destructor; the server then
  // ends itself within a second and its files go, instead of lingering.
  const std::string me = std::to_string(getpid());
  // kill -0 sends no signal and only tests that the process exists. The loop ends when the test or
  // the server is gone, and the clean-up runs only if the test is: after a normal destructor, the
  // same process may still run other tests.
  const std::string watchdog = "while kill -0 " + me + " 2>/dev/null && kill -0 " + serverPid +
                               " 2>/dev/null; do sleep 1; done; kill -0 " + me + " 2>/dev/null || { kill " + serverPid +
                               "; rm -rf " + ShellQuote(root_) + " " + ShellQuote(socketPath_) + "; } 2>/dev/null";
  // -b puts the loop in the background; without it the client would wait for the loop and run into
  // TmuxCommandLimit.
  if (auto guarded = Tmux({"run-shell", "-b", watchdog}); !guarded) {
    setupError_ = guarded.message();
    return;
  }

  if (auto prompt = WaitForText(Prompt); !prompt)
    setupError_ = "the shell gave no prompt\n" + std::string(prompt.message());
}

TmuxSession::~TmuxSession() {
  if (root_.empty()) return;
  (void)Tmux({"kill-server"});
  // tmux leaves its socket behind.
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

::testing::AssertionResult TmuxSession::Tmux(const std::vector<std::string>& args, std::string* out) {
  static const std::string tmux = FindInPath("tmux");
  // -L picks this session's own server by name, and -f /dev/null keeps the user's tmux
  // configuration from changing how the pane behaves.
  std::vector<std::string> argv = {tmux, "-L", server_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult result = RunProcess(argv, TmuxEnvironment(), TmuxCommandLimit);
  if (out) *out = result.Out;
  if (result.TimedOut) return ::testing::AssertionFailure() << "tmux " << args.front() << " timed out";
  // Status is the raw waitpid value, so the message shows exit code 1 as 256. args must not be
  // empty, as the messages name its first entry.
  if (!WIFEXITED(result.Status) || WEXITSTATUS(result.Status) != 0)
    return ::testing::AssertionFailure() << "tmux " << args.front() << " failed (status " << result.Status
                                         << "): " << result.Err;
  return ::testing::AssertionSuccess();
}

std::string TmuxSession::ControlFile(std::string_view name) const { return root_ + "/" + std::string(name); }

::testing::AssertionResult TmuxSession::Run(std::string_view commandLine) {
  if (!setupError_.empty()) return ::testing::AssertionFailure() << "no tmux session: " << setupError_;
  // Old results go before the new line is typed: a status file left by an earlier Run would make
  // WaitForExit succeed at once with the old code.
  exitCode_.reset();
  std::error_code error;
  for (const char* name : {"status", "status.tmp", "stderr", "tty-before", "tty-after", "tty-after-a"})
    std::filesystem::remove(ControlFile(name), error);
  const auto file = [&](const char* name) { return ShellQuote(ControlFile(name)); };
  // The status file appears last and whole, so seeing it means all is written.
  const std::string line = "stty -g >" + file("tty-before") + "; { " + std::string(commandLine) + "; } 2>" +
                           file("stderr") + "; echo $? >" + file("status.tmp") + "; stty -g >" + file("tty-after") +
                           "; stty -a >" + file("tty-after-a") + "; mv " + file("status.tmp") + " " + file("status");
  if (auto typed = SendText(line); !typed) return typed;
  return SendKeys({"Enter"});
}

::testing::AssertionResult TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", SessionName};
  args.insert(args.end(), keys.begin(), keys.end());
  return Tmux(args);
}

::testing::AssertionResult TmuxSession::SendText(std::string_view text) {
  // -l sends the text as characters, so the word Up is not taken for a key, and -- lets the text
  // begin with a dash.
  return Tmux({"send-keys", "-t", SessionName, "-l", "--", std::string(text)});
}

::testing::AssertionResult TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", SessionName, "-H"};
  std::istringstream hex(Hex(bytes));
  for (std::string pair; hex >> pair;) args.push_back(pair);
  return Tmux(args);
}

::testing::AssertionResult TmuxSession::Resize(int cols, int rows) {
  return Tmux({"resize-window", "-t", SessionName, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

::testing::AssertionResult TmuxSession::TryCapture(PaneScreen& screen) {
  std::string captured;
  auto ok = Tmux({"capture-pane", "-p", "-e", "-N", "-t", SessionName}, &captured);
  // On failure the empty text gives a blank screen of full size, so callers can still index it.
  screen = ParseCapture(ok ? captured : "", Rows, Cols);
  return ok;
}

PaneScreen TmuxSession::Capture() {
  PaneScreen screen;
  if (auto ok = TryCapture(screen); !ok) ADD_FAILURE() << ok.message();
  return screen;
}

::testing::AssertionResult TmuxSession::WaitUntil(const std::function<bool(const PaneScreen&)>& ready,
                                                  std::string_view what, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    PaneScreen screen;
    if (auto ok = TryCapture(screen); !ok) return ok;
    if (ready(screen)) return ::testing::AssertionSuccess();
    // The deadline is checked after the screen, so even a timeout of 0 gets one look.
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "timed out after " << timeout.count() << " ms waiting for " << what << "; the screen:\n"
             << screen.Dump();
    std::this_thread::sleep_for(PollEvery);
  }
}

::testing::AssertionResult TmuxSession::WaitForText(std::string_view text, Duration timeout) {
  return WaitUntil([text](const PaneScreen& screen) { return screen.Contains(text); }, "\"" + std::string(text) + "\"",
                   timeout);
}

::testing::AssertionResult TmuxSession::WaitForExit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (const std::optional<std::string> status = ReadFile(ControlFile("status"))) {
      // The file holds what echo wrote, such as "3" and a newline. ToInt refuses trailing
      // characters, so the newline has to be cut first.
      const int code = ToInt(TrimNewline(*status), -1);
      if (code < 0) return ::testing::AssertionFailure() << "unreadable exit status \"" << *status << "\"";
      exitCode_ = code;
      return ::testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "the command did not end within " << timeout.count() << " ms; the screen:\n"
             << Capture().Dump();
    std::this_thread::sleep_for(PollEvery);
  }
}

std::string TmuxSession::Stderr() const { return ReadFile(ControlFile("stderr")).value_or(""); }

::testing::AssertionResult TmuxSession::TerminalRestored() {
  // Before the end is seen, the program may still hold the terminal and tty-after may not exist
  // yet.
  if (!exitCode_) return ::testing::AssertionFailure() << "the command has not been seen to end";
  const std::string modes = Format(
      "alternate_on=#{alternate_on} cursor_flag=#{cursor_flag} "
      "keypad_cursor_flag=#{keypad_cursor_flag} keypad_flag=#{keypad_flag}");
  if (modes != "alternate_on=0 cursor_flag=1 keypad_cursor_flag=0 keypad_flag=0")
    return ::testing::AssertionFailure() << "the pane was left with " << modes << "; the screen:\n" << Capture().Dump();
  const std::string before = ReadFile(ControlFile("tty-before")).value_or("?");
  const std::string after = ReadFile(ControlFile("tty-after")).value_or("?");
  if (before != after)
    return ::testing::AssertionFailure() << "tty modes were " << TrimNewline(before) << " and are "
                                         << TrimNewline(after) << ":\n"
                                         << ReadFile(ControlFile("tty-after-a")).value_or("");
  // Typed text echoes and runs only if the shell got back a sane terminal.
  if (auto typed = SendText("echo shell-''alive"); !typed) return typed;
  if (auto entered = SendKeys({"Enter"}); !entered) return entered;
  return WaitUntil(
      [](const PaneScreen& screen) {
        // The typed line shows the two quotes and the command's output does not, so one row proves
        // the echo and another the run. The blank after shell-alive is the row's own padding up to
        // the right edge.
        bool echoed = false, ran = false;
        for (const std::string& row : screen.Rows()) {
          echoed = echoed || row.find("echo shell-''alive") != std::string::npos;
          ran = ran || row.starts_with("shell-alive ");
        }
        return echoed && ran;
      },
      "the shell to echo and run a command");
}

std::optional<pid_t> TmuxSession::ProgramPid() const {
  if (shellPid_ <= 0) return std::nullopt;
  DIR* proc = opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<pid_t> child;
  while (const dirent* entry = readdir(proc)) {
    const int pid = ToInt(entry->d_name, -1);
    if (pid <= 0) continue;
    const std::optional<std::string> stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat ? stat->rfind(')') : std::string::npos;
    if (close == std::string::npos) continue;
    std::istringstream fields(stat->substr(close + 2));
    std::string state;
    int parent = 0;
    // The parent's id follows the state. If the shell had several children, the last one that
    // readdir returns would win.
    if (fields >> state >> parent && parent == shellPid_) child = pid;
  }
  closedir(proc);
  return child;
}

std::string TmuxSession::Format(std::string_view format) {
  std::string out;
  // A failure is recorded in the test and gives an empty string, which the flag comparison in
  // TerminalRestored cannot match.
  if (auto ok = Tmux({"display-message", "-p", "-t", SessionName, std::string(format)}, &out); !ok) {
    ADD_FAILURE() << ok.message();
    return "";
  }
  return TrimNewline(out);
}
