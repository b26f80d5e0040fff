// The real program in a terminal: the main screen as drawn, the menu bar under
// the keys, and every way out with its exit code and the terminal given back.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.h"

namespace {

const std::string Binary = ShellQuote(KESTROVA_BINARY);
constexpr const char* NoticePrompt = "< Press Any Key To Continue >";

// The terminal's number for a DOS colour: red and blue trade places, and so do
// brown and cyan.
constexpr int Ansi(int dos) { return (dos & 0b1010) | ((dos & 1) << 2) | ((dos >> 2) & 1); }

// A letter per kind of cell, so that a whole screen's colours read as rows.
struct Look {
  char Letter;
  int Fg;
  int Bg;
  bool Bold = false;
  bool Reverse = false;
};
using Palette = std::vector<Look>;

// k black on black, w white on blue, y yellow on blue, b black on light grey.
const Palette SixteenColours = {
    {'k', Ansi(0), Ansi(0)}, {'w', Ansi(15), Ansi(1)}, {'y', Ansi(14), Ansi(1)}, {'b', Ansi(0), Ansi(7)}};
// With eight colours a bright foreground is the dim one in bold.
const Palette EightColours = {{'k', Ansi(0), Ansi(0)},
                              {'w', Ansi(15 - 8), Ansi(1), true},
                              {'y', Ansi(14 - 8), Ansi(1), true},
                              {'b', Ansi(0), Ansi(7)}};
// Monochrome: bright foregrounds are bold, a light background is reverse, and
// white and yellow on blue look alike.
const Palette Monochrome = {{'k', -1, -1}, {'w', -1, -1, true}, {'y', -1, -1, true}, {'b', -1, -1, false, true}};

char LetterOf(const PaneCell& cell, const Palette& palette) {
  if (cell.Underline || cell.Blink || cell.Italic || cell.Dim || cell.Strike || cell.Hidden) return '?';
  for (const Look& look : palette)
    if (cell.Fg == look.Fg && cell.Bg == look.Bg && cell.Bold == look.Bold && cell.Reverse == look.Reverse)
      return look.Letter;
  return '?';
}

// The letter that cells of this kind show as under the palette.
char Shown(char letter, const Palette& palette) {
  for (const Look& want : palette) {
    if (want.Letter != letter) continue;
    for (const Look& look : palette)
      if (look.Fg == want.Fg && look.Bg == want.Bg && look.Bold == want.Bold && look.Reverse == want.Reverse)
        return look.Letter;
  }
  return letter;
}

// The rows that differ, each as wanted and as shown.
std::string Differences(std::string_view what, const std::vector<std::string>& want,
                        const std::vector<std::string>& shown) {
  std::string out;
  for (std::size_t r = 0; r < want.size(); ++r) {
    const std::string got = r < shown.size() ? shown[r] : "";
    if (got == want[r]) continue;
    out += "row " + std::to_string(r + 1) + " " + std::string(what) + "\n  wanted |" + want[r] + "|\n  shown  |" + got +
           "|\n";
  }
  return out;
}

// What the screen should show: a glyph and a look letter per cell, 1-based.
class ScreenPlan {
 public:
  ScreenPlan()
      : glyphs_(TmuxSession::Rows, std::vector<std::string>(TmuxSession::Cols, " ")),
        looks_(TmuxSession::Rows, std::string(TmuxSession::Cols, 'k')) {}

  // Each code point of text takes one cell.
  void Text(int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++col) {
      std::size_t length = 1;
      while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
      glyphs_[row - 1][col - 1] = std::string(text.substr(i, length));
      i += length;
    }
  }
  void Colour(int row, int col, int width, char letter) {
    for (int c = col; c < col + width; ++c) looks_[row - 1][c - 1] = letter;
  }
  // A single-line frame with a blank interior, all in one look.
  void Box(int row, int col, int height, int width, char letter) {
    const auto line = [&](const char* left, const char* fill, const char* right) {
      std::string text = left;
      for (int i = 0; i < width - 2; ++i) text += fill;
      return text + right;
    };
    Text(row, col, line("┌", "─", "┐"));
    for (int r = row + 1; r < row + height - 1; ++r) Text(r, col, line("│", " ", "│"));
    Text(row + height - 1, col, line("└", "─", "┘"));
    for (int r = row; r < row + height; ++r) Colour(r, col, width, letter);
  }

  std::vector<std::string> TextRows() const {
    std::vector<std::string> rows;
    for (const auto& row : glyphs_) {
      std::string text;
      for (const std::string& glyph : row) text += glyph;
      rows.push_back(text);
    }
    return rows;
  }
  std::vector<std::string> LookRows(const Palette& palette) const {
    std::vector<std::string> rows = looks_;
    for (std::string& row : rows)
      for (char& letter : row) letter = Shown(letter, palette);
    return rows;
  }

 private:
  std::vector<std::vector<std::string>> glyphs_;
  std::vector<std::string> looks_;
};

std::vector<std::string> LookRows(const PaneScreen& screen, const Palette& palette) {
  std::vector<std::string> rows;
  for (const auto& row : screen.Cells) {
    std::string letters;
    for (const PaneCell& cell : row) letters += LetterOf(cell, palette);
    rows.push_back(letters);
  }
  return rows;
}

// month/day/year of today, the year as two digits, as the status box shows it.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
         (local.tm_year % 100 < 10 ? "0" : "") + std::to_string(local.tm_year % 100);
}

int CentredFrom(int from, int to, std::string_view text) { return from + (to - from) / 2 - int(text.size()) / 2; }

const char* const MenuItems[] = {"Enter Data        ", "Retrieve File     ", "File Directory    ",
                                 "Compare Companies ", "Program Info      ", "Quit To DOS       "};

ScreenPlan MainScreen(std::string_view adapter, int barItem) {
  ScreenPlan plan;
  plan.Box(1, 20, 5, 35, 'w');
  plan.Text(2, 30, "Kestrova 2.50A");
  plan.Text(3, 32, "Main Menu ");
  constexpr std::string_view credit = "Fundamental Analysis of Stocks";
  plan.Text(4, CentredFrom(20, 55, credit), credit);
  plan.Box(21, 1, 5, 79, 'w');
  plan.Text(22, 56, adapter);
  const std::string date = Today();
  plan.Text(24, CentredFrom(2, 15, date), date);
  plan.Box(9, 27, 8, 24, 'w');
  for (int item = 1; item <= 6; ++item) {
    plan.Text(9 + item, 30, MenuItems[item - 1]);
    plan.Colour(9 + item, 30, 1, 'y');
  }
  plan.Colour(9 + barItem, 28, 22, 'b');
  return plan;
}

struct Terminal {
  const char* Name;
  std::string Term;
  std::vector<std::string> Env;
  const char* Adapter;
  const Palette* Colours;
  bool HidesCursor = true;  // its terminal type can make the cursor invisible
};

const Terminal Vga = {"256 colours", "tmux-256color", {}, "VGA Graphics Installed", &SixteenColours};

TmuxOptions OptionsFor(const Terminal& terminal) { return {.WorkDir = "", .Term = terminal.Term, .Env = terminal.Env}; }

// Waits for the main screen with the bar on barItem; on a time-out the failure
// shows the rows whose text or colours differ.
::testing::AssertionResult ShowsMainScreen(TmuxSession& session, const Terminal& terminal, int barItem) {
  const ScreenPlan plan = MainScreen(terminal.Adapter, barItem);
  const std::vector<std::string> text = plan.TextRows(), looks = plan.LookRows(*terminal.Colours);
  PaneScreen last;
  const auto shown = session.WaitUntil(
      [&](const PaneScreen& screen) {
        last = screen;
        return screen.Rows() == text && LookRows(screen, *terminal.Colours) == looks;
      },
      "the main screen with the bar on item " + std::to_string(barItem));
  if (shown) return shown;
  return ::testing::AssertionFailure() << shown.message() << Differences("text", text, last.Rows())
                                       << Differences("colours", looks, LookRows(last, *terminal.Colours));
}

// Starts the program, leaves the start-up notice with dismissKey and waits for
// the main screen with the bar on its first item.
::testing::AssertionResult OpenMainMenu(TmuxSession& session, const Terminal& terminal = Vga,
                                        const std::string& dismissKey = "Enter") {
  if (auto started = session.Run(Binary); !started) return started;
  if (auto notice = session.WaitForText(NoticePrompt); !notice) return notice;
  if (auto sent = session.SendKeys({dismissKey}); !sent) return sent;
  return ShowsMainScreen(session, terminal, 1);
}

::testing::AssertionResult SendSignal(TmuxSession& session, int signo) {
  const std::optional<pid_t> pid = session.ProgramPid();
  if (!pid) return ::testing::AssertionFailure() << "no program running";
  if (kill(*pid, signo) != 0) return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
  return ::testing::AssertionSuccess();
}

TEST(MainScreenE2ETest, DrawsTitleStatusAndMenu) {
  const Terminal terminals[] = {
      Vga,
      {"8 colours", "screen", {}, "CGA Graphics Installed", &EightColours},
      {"NO_COLOR set", "tmux-256color", {"NO_COLOR=1"}, "MONO Graphics Installed", &Monochrome},
      {"no colours", "xterm-mono", {}, "MONO Graphics Installed", &Monochrome, /*HidesCursor=*/false},
  };
  for (const Terminal& terminal : terminals) {
    SCOPED_TRACE(terminal.Name);
    TmuxSession session(OptionsFor(terminal));
    EXPECT_TRUE(OpenMainMenu(session, terminal));
    EXPECT_EQ(session.Format("#{alternate_on}"), "1");
    if (terminal.HidesCursor) {
      EXPECT_EQ(session.Format("#{cursor_flag}"), "0");
    }
  }
}

TEST(MainScreenE2ETest, BarFollowsTheCursorKeysAndWraps) {
  struct Step {
    const char* Name;
    std::vector<std::string> Keys;
    int BarItem;
  };
  const Step steps[] = {
      {"Down", {"Down"}, 2},
      {"Up", {"Up"}, 1},
      {"Up from the first wraps", {"Up"}, 6},
      {"Down from the last wraps", {"Down"}, 1},
      {"End", {"End"}, 6},
      {"Home", {"Home"}, 1},
      // Keys that do nothing leave the bar for the Down that follows them.
      {"other keys ignored", {"Left", "Right", "PPage", "NPage", "IC", "DC", "F1", "F10", "x", "7", "Down"}, 2},
  };
  TmuxSession session;
  ASSERT_TRUE(OpenMainMenu(session));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    ASSERT_TRUE(session.SendKeys(step.Keys));
    ASSERT_TRUE(ShowsMainScreen(session, Vga, step.BarItem));
  }
}

TEST(MainScreenE2ETest, CommandReturnsToTheMainScreenWithTheBarOnItsItem) {
  TmuxSession session;
  // Arrow keys leave both information screens; neither may reach the menu.
  ASSERT_TRUE(OpenMainMenu(session, Vga, "Down"));
  ASSERT_TRUE(session.SendKeys({"p"}));
  ASSERT_TRUE(session.WaitForText("Kestrova is a program for Fundamental Analysis of Stocks."));
  ASSERT_TRUE(session.WaitForText(NoticePrompt));
  ASSERT_TRUE(session.SendKeys({"Right"}));
  EXPECT_TRUE(ShowsMainScreen(session, Vga, 5));
}

TEST(MainScreenE2ETest, EveryWayOutEndsWithItsCodeAndRestoresTheTerminal) {
  struct Case {
    const char* Name;
    bool AtNotice;  // leave from the start-up notice instead of the main menu
    std::vector<std::string> Keys;
    int Signal;  // sent to the program instead of keys
    int ExitCode;
  };
  const Case cases[] = {
      {"Esc", false, {"Escape"}, 0, 0},
      {"hot letter q, no Enter", false, {"q"}, 0, 0},
      {"hot letter Q", false, {"Q"}, 0, 0},
      {"Enter on Quit To DOS", false, {"End", "Enter"}, 0, 0},
      {"Ctrl-C at the main menu", false, {"C-c"}, 0, 255},
      {"Ctrl-C at the start-up notice", true, {"C-c"}, 0, 255},
      {"SIGTERM", false, {}, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", false, {}, SIGHUP, 128 + SIGHUP},
      // Signals the program does not expect end it by the same signal, once the terminal is back.
      {"SIGUSR1", false, {}, SIGUSR1, 128 + SIGUSR1},
      {"SIGALRM at the start-up notice", true, {}, SIGALRM, 128 + SIGALRM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TmuxSession session;
    if (c.AtNotice) {
      ASSERT_TRUE(session.Run(Binary));
      ASSERT_TRUE(session.WaitForText(NoticePrompt));
    } else {
      ASSERT_TRUE(OpenMainMenu(session));
    }
    if (c.Signal != 0) {
      ASSERT_TRUE(SendSignal(session, c.Signal));
    } else {
      ASSERT_TRUE(session.SendKeys(c.Keys));
    }
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), c.ExitCode);
    // Only a process ended by its signal has the shell say so.
    const bool bySignal = c.Signal != 0 && c.Signal != SIGTERM && c.Signal != SIGHUP;
    EXPECT_EQ(session.Stderr(), bySignal ? std::string(strsignal(c.Signal)) + "\n" : "");
    EXPECT_TRUE(session.TerminalRestored());
    // The shell's own screen is back, not the program's.
    const PaneScreen after = session.Capture();
    EXPECT_FALSE(after.Contains("Main Menu") || after.Contains(NoticePrompt)) << after.Dump();
  }
}

TEST(MainScreenE2ETest, WithoutAnAlternateScreenEveryWayOutLeavesTheScreenBlank) {
  struct Way {
    const char* Name;
    std::vector<std::string> Keys;
    int Signal;  // sent to the program instead of keys
  };
  const Way ways[] = {{"quit", {"q"}, 0}, {"Ctrl-C", {"C-c"}, 0}, {"SIGTERM", {}, SIGTERM}, {"SIGUSR2", {}, SIGUSR2}};
  const TmuxOptions terminals[] = {{.WorkDir = "", .Term = "vt100", .Env = {}},
                                   {.WorkDir = "", .Term = "tmux-256color", .Env = {}, .AlternateScreen = false}};
  for (const TmuxOptions& terminal : terminals) {
    SCOPED_TRACE(terminal.Term + (terminal.AlternateScreen ? "" : ", alternate screen off"));
    for (const Way& way : ways) {
      SCOPED_TRACE(way.Name);
      TmuxSession session(terminal);
      ASSERT_TRUE(session.Run(Binary));
      ASSERT_TRUE(session.WaitForText(NoticePrompt));
      ASSERT_TRUE(session.SendKeys({"Enter"}));
      ASSERT_TRUE(session.WaitForText("Main Menu"));
      if (way.Signal != 0) {
        ASSERT_TRUE(SendSignal(session, way.Signal));
      } else {
        ASSERT_TRUE(session.SendKeys(way.Keys));
      }
      ASSERT_TRUE(session.WaitForExit());
      // The shell's prompt comes back at the top left of an otherwise blank screen.
      ASSERT_TRUE(session.WaitUntil(
          [](const PaneScreen& screen) {
            for (int row = 2; row <= TmuxSession::Rows; ++row)
              if (screen.Row(row).find_first_not_of(' ') != std::string::npos) return false;
            return screen.Row(1).starts_with("e2e$ ");
          },
          "the prompt alone, at the top left"));
    }
  }
}

// The state letter of /proc/PID/stat: 'T' when stopped.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat(std::istreambuf_iterator<char>(in), {});
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Waits up to five seconds for the process to be stopped.
::testing::AssertionResult BecomesStopped(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ProcessState(pid) != 'T' && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ProcessState(pid) == 'T') return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "process " << pid << " is in state " << ProcessState(pid) << ", not stopped";
}

TEST(MainScreenE2ETest, StoppedAndContinuedItTakesItsTerminalBack) {
  TmuxSession session;
  // Without job control the shell leaves a stopped program alone; the test
  // does what a shell or another program may do meanwhile.
  ASSERT_TRUE(session.Run("set +m"));
  ASSERT_TRUE(session.WaitForExit());
  ASSERT_TRUE(OpenMainMenu(session));
  const std::optional<pid_t> pid = session.ProgramPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGSTOP), 0);
  ASSERT_TRUE(BecomesStopped(*pid));

  // Cooked modes with echo, as a shell sets them, and a screen of its own.
  const std::string tty = "/proc/" + std::to_string(*pid) + "/fd/0";
  const int fd = open(tty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(fd, &modes), 0);
  modes.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  modes.c_iflag |= ICRNL;
  modes.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &modes), 0);
  constexpr std::string_view scribble = "\x1b[H\x1b[2Jsomething else was here";
  ASSERT_EQ(write(fd, scribble.data(), scribble.size()), ssize_t(scribble.size()));
  close(fd);
  ASSERT_TRUE(session.WaitForText("something else was here"));

  ASSERT_EQ(kill(*pid, SIGCONT), 0);
  EXPECT_TRUE(ShowsMainScreen(session, Vga, 1));
  ASSERT_TRUE(session.SendKeys({"p"}));  // acts at once: no Enter, no echo
  EXPECT_TRUE(session.WaitForText("Kestrova is a program for Fundamental Analysis of Stocks."));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsMainScreen(session, Vga, 5));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_TRUE(session.TerminalRestored());
}

// Sent by another process, a stop signal stops the program as Ctrl-Z does:
// the shell has its terminal back meanwhile, and fg brings the screen back.
TEST(MainScreenE2ETest, StopSignalsGiveTheTerminalBackUntilTheProgramIsContinued) {
  for (const int signo : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signo));
    TmuxSession session;
    ASSERT_TRUE(OpenMainMenu(session));
    const std::optional<pid_t> pid = session.ProgramPid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, signo), 0);
    // The shell goes on past a stopped job, and finds its terminal as it left it.
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), 128 + signo);
    EXPECT_TRUE(BecomesStopped(*pid));
    EXPECT_TRUE(session.TerminalRestored());

    ASSERT_TRUE(session.Run("fg"));
    EXPECT_TRUE(ShowsMainScreen(session, Vga, 1));
    ASSERT_TRUE(session.SendKeys({"q"}));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_TRUE(session.TerminalRestored());
  }
}

// Started in the background, the program may not take the terminal from the
// job in the foreground: it stops at once, changing nothing, until fg.
TEST(MainScreenE2ETest, StartedInTheBackgroundItWaitsStoppedUntilBroughtToTheForeground) {
  TmuxSession session;
  ASSERT_TRUE(session.Run(Binary + " & true"));
  ASSERT_TRUE(session.WaitForExit());
  const std::optional<pid_t> pid = session.ProgramPid();
  ASSERT_TRUE(pid);
  ASSERT_TRUE(BecomesStopped(*pid));
  EXPECT_TRUE(session.TerminalRestored());

  ASSERT_TRUE(session.Run("fg"));
  ASSERT_TRUE(session.WaitForText(NoticePrompt));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  EXPECT_TRUE(ShowsMainScreen(session, Vga, 1));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_TRUE(session.TerminalRestored());
}

// A size left in the environment, by a shell or a script, is not the
// terminal's: the 80x25 pane shows the screen, not the notice.
TEST(MainScreenE2ETest, TheTerminalsOwnSizeCountsNotLinesAndColumnsInTheEnvironment) {
  TmuxSession session({.WorkDir = "", .Term = Vga.Term, .Env = {"COLUMNS=40", "LINES=10"}});
  EXPECT_TRUE(OpenMainMenu(session));
}

TEST(MainScreenE2ETest, RefusesAnUnusableTerminalWithOneLine) {
  struct Case {
    const char* Name;
    std::string CommandLine;
  };
  const Case cases[] = {
      {"no TERM", "env -u TERM " + Binary},
      {"unknown TERM", "env TERM=kestrova-no-such-terminal " + Binary},
      // It would retitle the terminal if the message wrote it as it is.
      {"TERM holding an escape sequence", "env TERM=\"$(printf 'zz\\033]2;PWNED\\007')\" " + Binary},
      {"no cursor addressing", "env TERM=dumb " + Binary},
      {"output not a terminal", Binary + " >/dev/null"},
      {"input not a terminal", Binary + " </dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TmuxSession session;
    ASSERT_TRUE(session.Run(c.CommandLine));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitCode(), 1);
    const std::string message = session.Stderr();
    EXPECT_TRUE(message.starts_with("kestrova: ")) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_TRUE(std::none_of(message.begin(), message.end() - 1, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        << message;
    EXPECT_TRUE(session.TerminalRestored());
  }
}

TEST(MainScreenE2ETest, UsesNoCpuWhileIdleAtTheMainMenu) {
  TmuxSession session;
  ASSERT_TRUE(OpenMainMenu(session));
  const std::optional<pid_t> pid = session.ProgramPid();
  ASSERT_TRUE(pid);
  const std::optional<long> before = CpuTicks(*pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::optional<long> after = CpuTicks(*pid);
  ASSERT_TRUE(before && after);
  EXPECT_LE(*after - *before, 1);  // a tick may fall due while it goes to sleep
}

}  // namespace
