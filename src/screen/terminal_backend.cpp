#include "screen/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/cp437.h"
#include "screen/key_decoder.h"
#include "screen/terminal_glyphs.h"
#include "screen/terminal_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

std::optional<KeyPress> Lookup(const std::unordered_map<int, KeyPress>& codes, int code) {
  const auto it = codes.find(code);
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

constexpr KeyPress CtrlZ{26};

class TerminalBackend final : public Backend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal; false and a reason when it cannot.
  bool Start(std::string& error);

  int Colours() const override { return ColourCount(); }
  void Present(const Grid& grid, CursorView cursor) override;
  KeyPress ReadKey() override;
  bool KeyWaiting() override;
  void PauseMs(int ms) override { SleepFor(std::chrono::milliseconds(ms), false); }
  bool WaitForKey(int ms) override { return SleepFor(std::chrono::milliseconds(ms), true); }
  void ExplodeStep(int passes) override { SleepFor(std::chrono::microseconds(20) * passes, false); }
  SystemDate Today() override;
  void Restore() override;
  [[noreturn]] void Exit(int code) override;

 private:
  void PrepareWayBack();
  void BindKeys();

  void Draw();
  void Redraw();
  void ShowSizeNotice();
  void ShowCursor(bool visible);

  void Pump();
  void Settle();
  void Collect();
  void Suspend(int signo);
  void TakeBack();
  void CheckSignals();
  int QuietMs() const;
  void Block(std::optional<Clock::duration> timeout);
  // True when it ended early because a key (or a break) can be read.
  bool SleepFor(Clock::duration duration, bool untilKey);
  bool HasKey();

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  bool handlersInstalled_ = false;
  std::string leaveAlternate_;  // what curses would have sent to leave the alternate screen

  Grid last_;  // the grid as last presented, for redraws
  CursorView lastCursor_;
  bool haveGrid_ = false;
  Grid shown_;               // what curses was last handed
  bool shownValid_ = false;  // false after a resize or resume: hand over every cell
  bool tooSmall_ = false;    // the size notice is up instead of the grid
  int cursorShown_ = -1;     // as last set with curs_set; -1 unknown

  KeyDecoder decoder_{EscapeWaitMs(std::getenv("ESCDELAY"))};
  std::unordered_map<int, KeyPress> keyCodes_;  // curses key codes we bind
  std::deque<KeyPress> keys_;
  bool break_ = false;
  Clock::time_point lastInput_;
  int emptyReads_ = 0;
};

bool instanceOpen = false;

TerminalBackend::~TerminalBackend() {
  Restore();
  if (screen_ != nullptr) delscreen(screen_);
  instanceOpen = false;
}

bool TerminalBackend::Start(std::string& error) {
  instanceOpen = true;
  // Before newterm, so that curses finds our handlers and installs none of its own.
  if (!InstallSignalHandlers()) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  handlersInstalled_ = true;
  // The size is the terminal's own, from the system: LINES and COLUMNS left in
  // the environment by a shell or a script would keep a stale size, and the
  // notice, up. They go rather than being ignored with use_env: ignored, the
  // size comes from terminfo, and ignored with use_tioctl, a resize is missed.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  screen_ = newterm(nullptr, stdout, stdin);
  // TERM may hold anything, escape sequences too; the message shows it as text.
  const std::string term = PrintableUtf8(std::getenv("TERM"));
  if (screen_ == nullptr) {
    error = "unknown terminal type '" + term + "'";
    return false;
  }
  set_term(screen_);
  active_ = true;
  if (TerminfoString("cup") == nullptr) {
    error = "terminal type '" + term + "' cannot place the cursor";
    return false;
  }
  PrepareWayBack();

  // Raw rather than cbreak: Ctrl-C and Ctrl-Z arrive as keys and are handled
  // at a wait, never inside a signal handler.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Curses takes the mouse prefix (ESC [ < on xterm) as the start of a report
  // it decodes itself, and hands back what does not parse as typed keys: a
  // stray Q ended the program. We ask for no mouse, so our decoder drops
  // these sequences whole like any other unknown one.
  keyok(KEY_MOUSE, FALSE);
  nodelay(stdscr, TRUE);
  // The wait for the rest of an escape sequence is our decoder's alone:
  // curses still matches a key whose bytes have all come, but never waits
  // for more, which would make a lone Esc wait twice.
  set_escdelay(0);
  // Checking for typeahead in the middle of an update only costs a system call per line.
  typeahead(-1);

  SetUpColoursAndGlyphs();
  BindKeys();
  ChainWindowChange();
  lastInput_ = Clock::now();
  return true;
}

// Every way out leaves the screen blank with the cursor at the top left, and
// then the alternate screen, in the reverse order of the set-up. A terminal
// without an alternate screen (or one that ignores it) shows that blank screen
// to the shell; on one with it the clearing is never seen. Curses would leave
// the alternate screen before anything of ours could clear it and, on its way
// out, put the cursor on the bottom row, so its own copy is emptied in place
// and the way back sends it after the clearing.
void TerminalBackend::PrepareWayBack() {
  for (const char* name : {"sgr0", "cnorm", "rmkx", "clear"}) AddToWayBack(TerminfoString(name));
  char* rmcup = tigetstr("rmcup");
  if (rmcup == nullptr || rmcup == reinterpret_cast<char*>(-1)) return;
  AddToWayBack(rmcup);
  leaveAlternate_ = rmcup;
  rmcup[0] = '\0';
}

// Each key capability of the terminal's description becomes the curses code
// that curses gives for its sequence; keys we bind nothing to are read whole
// and ignored.
void TerminalBackend::BindKeys() {
  for (const KeyBinding& binding : KeyBindings()) {
    const char* sequence = TerminfoString(binding.Capability);
    if (sequence == nullptr) continue;
    const int code = key_defined(sequence);
    if (code > 0) keyCodes_.emplace(code, binding.Key);
  }
}

void TerminalBackend::Present(const Grid& grid, CursorView cursor) {
  last_ = grid;
  lastCursor_ = cursor;
  haveGrid_ = true;
  Draw();
}

void TerminalBackend::Draw() {
  if (!active_) return;
  if (!haveGrid_) {  // nothing to show yet, but a resume must still take the terminal back
    doupdate();
    return;
  }
  if (LINES < Grid::Rows || COLS < Grid::Cols) return ShowSizeNotice();
  if (tooSmall_) {
    werase(stdscr);
    tooSmall_ = false;
    shownValid_ = false;
  }
  // Only what changed goes to curses, and curses sends only the difference,
  // so moving a bar costs about a hundred bytes and not a screen.
  for (int y = 0; y < Grid::Rows; ++y)
    for (int x = 0; x < Grid::Cols; ++x) {
      const Cell cell = last_.At(x, y);
      if (shownValid_ && cell == shown_.At(x, y)) continue;
      shown_.At(x, y) = cell;
      PutCellAt(x, y, cell);
    }
  shownValid_ = true;
  if (!lastCursor_.Visible) ShowCursor(false);
  // A hidden cursor is left wherever the update ends: no move to send.
  leaveok(stdscr, lastCursor_.Visible ? FALSE : TRUE);
  if (lastCursor_.Visible) wmove(stdscr, lastCursor_.Y, lastCursor_.X);
  wnoutrefresh(stdscr);
  doupdate();
  if (lastCursor_.Visible) ShowCursor(true);
}

void TerminalBackend::ShowSizeNotice() {
  char text[96];
  std::snprintf(text, sizeof text, "Please make the terminal at least %dx%d (it is %dx%d).", Grid::Cols, Grid::Rows,
                COLS, LINES);
  ShowCursor(false);
  werase(stdscr);
  leaveok(stdscr, TRUE);
  if (LINES > 0 && COLS > 0) mvwaddnstr(stdscr, 0, 0, text, COLS);
  wnoutrefresh(stdscr);
  doupdate();
  tooSmall_ = true;
  shownValid_ = false;
}

void TerminalBackend::ShowCursor(bool visible) {
  if (cursorShown_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorShown_ = visible ? 1 : 0;
}

// After a resize or a resume the terminal may show anything: send it all.
void TerminalBackend::Redraw() {
  clearok(curscr, TRUE);
  shownValid_ = false;
  cursorShown_ = -1;
  Draw();
}

KeyPress TerminalBackend::ReadKey() {
  for (;;) {
    Pump();
    CheckSignals();
    if (break_) {
      break_ = false;
      return Key::CtrlBreak;
    }
    // Keys typed while the notice hides the screen were typed blind.
    if (tooSmall_) keys_.clear();
    if (!keys_.empty()) {
      const KeyPress key = keys_.front();
      keys_.pop_front();
      return key;
    }
    std::optional<Clock::duration> timeout;
    if (decoder_.Pending()) timeout = std::chrono::milliseconds(QuietMs());
    Block(timeout);
  }
}

bool TerminalBackend::KeyWaiting() {
  Pump();
  CheckSignals();
  return HasKey();
}

bool TerminalBackend::HasKey() {
  if (tooSmall_) keys_.clear();
  return break_ || !keys_.empty();
}

// Reads whatever curses holds or the terminal has ready, without waiting.
// A pause since the last read ends what was pending; bytes read together
// belong together, even with no wait at all.
void TerminalBackend::Pump() {
  if (!active_) return;
  Settle();
  int units = 0;
  for (;;) {
    const int ch = wgetch(stdscr);
    if (ch == ERR) break;
    ++units;
    lastInput_ = Clock::now();
    if (ch == KEY_RESIZE) {
      Redraw();
      continue;
    }
    if (ch >= 0 && ch <= 0xFF)
      decoder_.FeedByte(static_cast<std::uint8_t>(ch));
    else
      decoder_.FeedKey(Lookup(keyCodes_, ch));
    Collect();
  }
  if (units > 0) emptyReads_ = 0;
}

// Ends a pending sequence once the input has been quiet long enough.
void TerminalBackend::Settle() {
  if (!decoder_.Pending()) return;
  decoder_.Quiet(
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput_).count()));
  Collect();
}

int TerminalBackend::QuietMs() const {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput_).count();
  return waited >= decoder_.WaitMs() ? 0 : decoder_.WaitMs() - static_cast<int>(waited);
}

void TerminalBackend::Collect() {
  while (std::optional<KeyPress> key = decoder_.Take()) {
    if (*key == CtrlZ)
      Suspend(SIGTSTP);
    else if (key->Break)
      break_ = true;
    else
      keys_.push_back(*key);
  }
}

// Ctrl-Z, and a stop signal another process sends, stop the program as the
// shell expects: terminal back, stop, and the whole screen again on resume.
void TerminalBackend::Suspend(int signo) {
  endwin();
  std::fputs(leaveAlternate_.c_str(), stdout);
  std::fflush(stdout);
  StopForShell(signo);
  Redraw();
}

// Stopped without our knowing (SIGSTOP), the program may come back to a
// terminal the shell has set to its own modes. Leaving curses' modes and
// entering them again sets them all, the alternate screen included.
void TerminalBackend::TakeBack() {
  endwin();
  Redraw();
}

void TerminalBackend::CheckSignals() {
  const SignalsSeen seen = TakeSignals();
  if (seen.Ending != 0) {
    if (EndsWithExitCode(seen.Ending)) Exit(128 + seen.Ending);
    Restore();
    EndBySignal(seen.Ending);
  }
  if (seen.Break) break_ = true;
  if (seen.Stop != 0)
    Suspend(seen.Stop);
  else if (seen.Continued)
    TakeBack();
}

// Sleeps until the terminal or the wake pipe has something or the timeout
// passes (none: no limit). The terminal gone away ends the program as a hang-up would.
void TerminalBackend::Block(std::optional<Clock::duration> timeout) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  timespec limit{};
  if (timeout) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout).count();
    limit.tv_sec = static_cast<time_t>(ns / 1000000000);
    limit.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  if (ppoll(fds, 2, timeout ? &limit : nullptr, nullptr) <= 0) return;  // a signal is seen by the caller
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) Exit(128 + SIGHUP);
  // Readable three times running with nothing read is an end of file, not
  // input, and waiting on would spin.
  if ((fds[0].revents & POLLIN) != 0 && ++emptyReads_ > 2) Exit(128 + SIGHUP);
}

bool TerminalBackend::SleepFor(Clock::duration duration, bool untilKey) {
  const Clock::time_point end = Clock::now() + duration;
  for (;;) {
    Pump();
    CheckSignals();
    if (untilKey && HasKey()) return true;
    const Clock::time_point now = Clock::now();
    if (now >= end) return false;
    Clock::duration timeout = end - now;
    if (decoder_.Pending()) timeout = std::min<Clock::duration>(timeout, std::chrono::milliseconds(QuietMs()));
    Block(timeout);
  }
}

SystemDate TerminalBackend::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void TerminalBackend::Restore() {
  if (active_) {
    active_ = false;
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();  // attributes and modes back; the way back does the rest
    std::fflush(stdout);
    WriteWayBack();
  }
  if (handlersInstalled_) {
    RemoveSignalHandlers();
    handlersInstalled_ = false;
  }
}

void TerminalBackend::Exit(int code) {
  Restore();
  std::exit(code);
}

}  // namespace

std::unique_ptr<Backend> OpenTerminal(std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  if (instanceOpen) {
    error = "the terminal is already open";
    return nullptr;
  }
  // Only the character type: the number formats stay those of the C locale.
  std::setlocale(LC_CTYPE, "");
  auto terminal = std::make_unique<TerminalBackend>();
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}
