#pragma once
// A private tmux server whose one 80x25 pane runs a shell, for end-to-end tests
// of the real binary: typing keys, reading the screen with its colours, waiting
// with deadlines, the exit code and the terminal's state afterwards.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One cell as tmux holds it. Colours: -1 is the terminal's default, 0-255 a
// palette index (SGR 30-37/40-47 give 0-7, 90-97/100-107 give 8-15, 38;5;n and
// 48;5;n give n), RgbColour | 0xRRGGBB a direct colour.
struct PaneCell {
  static constexpr int RgbColour = 1 << 24;
  std::string Glyph = " ";  // one character, UTF-8
  int Fg = -1;
  int Bg = -1;
  bool Bold = false;
  bool Dim = false;
  bool Italic = false;
  bool Underline = false;
  bool Blink = false;
  bool Reverse = false;
  bool Hidden = false;
  bool Strike = false;
};

// The pane's cells, addressed 1-based (row, col) as the program's screen is.
struct PaneScreen {
  std::vector<std::vector<PaneCell>> Cells;  // Cells[row - 1][col - 1]

  const PaneCell& At(int row, int col) const;
  // width glyphs from (row, col); a row keeps its trailing blanks.
  std::string Text(int row, int col, int width) const;
  std::string Row(int row) const;
  std::vector<std::string> Rows() const;
  bool Contains(std::string_view text) const;
  // Numbered rows between bars, for failure messages.
  std::string Dump() const;
};

// Reads `capture-pane -p -e -N` output into rows x cols cells. Every code point
// takes one cell; cells past a line's end are blank in the default colours,
// which is what a cleared cell is on a terminal without background colour erase.
PaneScreen ParseCapture(std::string_view captured, int rows, int cols);

// Single-quotes text for the shell in the pane.
std::string ShellQuote(std::string_view text);

// Clock ticks of user and system time the process has used so far.
std::optional<long> CpuTicks(pid_t pid);

struct TmuxOptions {
  // The shell's current directory; empty gives a fresh empty directory that
  // the session removes again.
  std::string WorkDir;
  // TERM in the pane; empty leaves it unset. tmux-256color reports 256
  // colours, and tmux draws all 16 foregrounds as true colours under it.
  std::string Term = "tmux-256color";
  // Extra NAME=value entries. Nothing else of the test's environment reaches
  // the pane but PATH, TZ and the sanitizers' options.
  std::vector<std::string> Env;
  // false: the pane ignores a program's switch to the alternate screen, as
  // tmux does with its alternate-screen option off.
  bool AlternateScreen = true;
};

class TmuxSession {
 public:
  static constexpr int Rows = 25;
  static constexpr int Cols = 80;
  using Duration = std::chrono::milliseconds;
  static constexpr Duration DefaultWait{5000};

  // Starts the server and the shell and waits for its prompt; a failure shows
  // in the first call that needs the session.
  explicit TmuxSession(TmuxOptions options = {});
  // Kills the server, with whatever still runs in it, and removes the session's files.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types one simple shell command line and Enter. The session records its
  // exit code, its standard error and the terminal modes before and after it.
  ::testing::AssertionResult Run(std::string_view commandLine);

  // tmux key names: "Up", "Down", "Enter", "Escape", "F7", "C-c", "NPage",
  // "PPage", "Home", "End", "IC", "DC", "BSpace", "q". Keys of one call reach
  // the program in one write, so a lone Escape must be sent by itself.
  ::testing::AssertionResult SendKeys(const std::vector<std::string>& keys);
  ::testing::AssertionResult SendText(std::string_view text);
  ::testing::AssertionResult SendBytes(std::string_view bytes);

  // Resizes the window, and with it the pane, as a user's terminal would be;
  // the program sees a SIGWINCH.
  ::testing::AssertionResult Resize(int cols, int rows);

  // The pane as it is now; a failed capture fails the test and gives blanks.
  PaneScreen Capture();

  // Poll about every 20 ms until the screen is ready; a time-out fails with the
  // last screen dumped.
  ::testing::AssertionResult WaitUntil(const std::function<bool(const PaneScreen&)>& ready, std::string_view what,
                                       Duration timeout = DefaultWait);
  ::testing::AssertionResult WaitForText(std::string_view text, Duration timeout = DefaultWait);

  // Waits until the command line of Run has finished.
  ::testing::AssertionResult WaitForExit(Duration timeout = DefaultWait);
  // The exit code once WaitForExit succeeded (128 + n after signal n).
  std::optional<int> ExitCode() const { return exitCode_; }
  // What the command wrote on standard error.
  std::string Stderr() const;

  // After WaitForExit: the alternate screen is left, the cursor visible, the
  // cursor keys and keypad in normal mode, the tty modes as before the command,
  // and the shell echoes and runs a new command line.
  ::testing::AssertionResult TerminalRestored();

  // The process the shell runs for the command (its only child), if any.
  std::optional<pid_t> ProgramPid() const;
  // A tmux format on the pane: "#{alternate_on}", "#{cursor_x}".
  std::string Format(std::string_view format);

  const std::string& WorkDir() const { return workDir_; }

 private:
  ::testing::AssertionResult Tmux(const std::vector<std::string>& args, std::string* out = nullptr);
  ::testing::AssertionResult TryCapture(PaneScreen& screen);
  std::string ControlFile(std::string_view name) const;

  std::string server_;
  std::string root_;
  std::string workDir_;
  std::string socketPath_;
  std::string setupError_;
  pid_t shellPid_ = -1;
  std::optional<int> exitCode_;
};
