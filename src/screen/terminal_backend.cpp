#include "screen/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <optional>
#include <unordered_map>

#include "screen/cp437.h"
#include "screen/key_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the signal handlers share with the program. A handler only records and
// wakes; the program acts on it at its next wait, outside the handler.
volatile std::sig_atomic_t stopSignal = 0;   // SIGTERM or SIGHUP: end the program
volatile std::sig_atomic_t breakSignal = 0;  // SIGINT: Ctrl-Break at the next key wait
int wakeFd = -1;                             // non-blocking write end of the wake pipe
struct sigaction cursesWinch {};             // curses' own SIGWINCH handler, which ours chains to

// What a crash handler writes to put the terminal back, captured from terminfo
// at start-up because tigetstr is not safe in a handler.
char resetBytes[256];
volatile std::sig_atomic_t resetLength = 0;
termios savedModes{};
volatile std::sig_atomic_t haveSavedModes = 0;

void Wake() {
  // A full pipe already means a pending wake-up, so the result does not matter.
  const char byte = 0;
  (void)!write(wakeFd, &byte, 1);
}

// Async-signal-safe calls only, here and below: no curses, no stdio, no allocation.
void OnStopSignal(int signo) {
  const int saved = errno;
  stopSignal = signo;
  Wake();
  errno = saved;
}

void OnBreakSignal(int) {
  const int saved = errno;
  breakSignal = 1;
  Wake();
  errno = saved;
}

// Curses notes the new size for its next read; the wake makes sure that read
// comes now and not at the next key press.
void OnWinch(int signo) {
  const int saved = errno;
  if ((cursesWinch.sa_flags & SA_SIGINFO) == 0 && cursesWinch.sa_handler != SIG_DFL &&
      cursesWinch.sa_handler != SIG_IGN)
    cursesWinch.sa_handler(signo);
  Wake();
  errno = saved;
}

// SA_RESETHAND has already made the action the default one, so the re-raised
// signal ends the process with the status it would have had.
void OnCrashSignal(int signo) {
  if (resetLength > 0) (void)!write(STDOUT_FILENO, resetBytes, static_cast<std::size_t>(resetLength));
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  raise(signo);
}

struct HandledSignal {
  int Signo;
  void (*Handler)(int);
};
constexpr HandledSignal Handled[] = {
    {SIGTERM, OnStopSignal},  {SIGHUP, OnStopSignal},  {SIGINT, OnBreakSignal},
    {SIGSEGV, OnCrashSignal}, {SIGBUS, OnCrashSignal}, {SIGFPE, OnCrashSignal},
    {SIGILL, OnCrashSignal},  {SIGABRT, OnCrashSignal}, {SIGQUIT, OnCrashSignal},
};

void Install(int signo, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, previous);
}

// A terminfo string, or nullptr when the terminal has none.
const char* Capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

// Appends a capability without its padding, "$<5>", which only tputs understands.
void AppendReset(const char* name) {
  const char* s = Capability(name);
  if (s == nullptr) return;
  std::size_t length = static_cast<std::size_t>(resetLength);
  for (; *s != '\0' && length < sizeof resetBytes; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    resetBytes[length++] = *s;
  }
  resetLength = static_cast<std::sig_atomic_t>(length);
}

// The ANSI colour of each DOS colour number: blue and red trade places, and
// so do cyan and brown.
constexpr short Ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Eight-colour terminals offer exactly 64 pairs and curses fixes pair 0 as
// white on black, so white on black must be pair 0 for all 64 to fit.
constexpr short EightColourPair(int fg, int bg) { return static_cast<short>((7 - fg) * 8 + bg); }
constexpr short SixteenColourPair(int fg, int bg) { return static_cast<short>(1 + fg * 8 + bg); }

// Curses ends every update by going back to pair 0 and normal attributes: the
// terminal's own colours ("op"), then "sgr0". Where sgr0 is the ECMA-48 SGR 0,
// which puts the colours back as well, op only adds its 8 bytes to every key
// press (a typed character cost 25), so curses' copy of it is emptied in place.
// With the sixteen-colour pairs no cell is in pair 0, so curses only goes to
// pair 0 on its way back to normal, and sgr0 always follows.
void DropColourResetBeforeSgr0() {
  const char* sgr0 = Capability("sgr0");
  char* op = tigetstr("op");
  if (sgr0 == nullptr || op == nullptr || op == reinterpret_cast<char*>(-1)) return;
  if (std::strstr(sgr0, "\x1b[m") != nullptr || std::strstr(sgr0, "\x1b[0m") != nullptr) op[0] = '\0';
}

enum class Palette { Mono, EightBold, Sixteen };

struct Look {
  attr_t Attrs = A_NORMAL;
  short Pair = 0;
  bool Blank = false;
};

Look LookOf(Attr a, Palette palette) {
  const int fg = a & 0x0F;
  const int bg = (a >> 4) & 0x07;
  Look look;
  switch (palette) {
    case Palette::Sixteen:
      look.Pair = SixteenColourPair(fg, bg);
      break;
    case Palette::EightBold:
      look.Pair = EightColourPair(Ansi[fg & 7], Ansi[bg]);
      if (fg >= 8) look.Attrs = A_BOLD;
      break;
    case Palette::Mono:
      // Light grey behind the text, or black text on a colour, reads as
      // reverse video; a bright foreground as bold.
      look.Blank = fg == bg;
      if (bg == 7 || (fg == 0 && bg != 0)) look.Attrs |= A_REVERSE;
      if (fg >= 8) look.Attrs |= A_BOLD;
      break;
  }
  return look;
}

std::optional<KeyPress> Lookup(const std::unordered_map<int, KeyPress>& codes, int code) {
  const auto it = codes.find(code);
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

constexpr KeyPress CtrlZ{26};

class TerminalBackend final : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal; false and a reason when it cannot.
  bool Start(std::string& error);

  int Colours() const override { return colours_; }
  void Present(const Grid& grid, CursorView cursor) override;
  KeyPress ReadKey() override;
  bool KeyWaiting() override;
  void PauseMs(int ms) override { SleepFor(std::chrono::milliseconds(ms)); }
  void ExplodeStep(int passes) override { SleepFor(std::chrono::microseconds(20) * passes); }
  SystemDate Today() override;
  void Restore() override;
  [[noreturn]] void Exit(int code) override;

 private:
  void SetUpColours();
  void SetUpGlyphs();
  void BindKeys();

  void Draw();
  void Redraw();
  void ShowSizeNotice();
  void PutCell(int x, int y, Cell cell);
  void ShowCursor(bool visible);

  void Pump();
  void Settle();
  void Collect();
  void Suspend();
  void CheckSignals();
  int QuietMs() const;
  void Block(std::optional<Clock::duration> timeout);
  void SleepFor(Clock::duration duration);

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  int wakeRead_ = -1;
  std::array<struct sigaction, std::size(Handled)> previous_{};
  bool handlersInstalled_ = false;
  bool winchInstalled_ = false;

  bool utf8_ = false;
  std::array<wchar_t, 256> wide_{};
  std::array<chtype, 256> narrow_{};
  Palette palette_ = Palette::Mono;
  int colours_ = 0;

  Grid last_;                 // the grid as last presented, for redraws
  CursorView lastCursor_;
  bool haveGrid_ = false;
  Grid shown_;                // what curses was last handed
  bool shownValid_ = false;   // false after a resize or resume: hand over every cell
  bool tooSmall_ = false;     // the size notice is up instead of the grid
  int cursorShown_ = -1;      // as last set with curs_set; -1 unknown

  KeyDecoder decoder_;
  std::unordered_map<int, KeyPress> keyCodes_;  // curses key codes we bind
  std::deque<KeyPress> keys_;
  bool break_ = false;
  Clock::time_point lastInput_;
  int emptyReads_ = 0;
};

bool instanceOpen = false;

TerminalBackend::TerminalBackend() {
  instanceOpen = true;
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeFd = fds[1];
  }
  // Before newterm, so that curses finds our handlers and installs none of its own.
  for (std::size_t i = 0; i < std::size(Handled); ++i)
    Install(Handled[i].Signo, Handled[i].Handler,
            Handled[i].Handler == OnCrashSignal ? static_cast<int>(SA_RESETHAND) : SA_RESTART, &previous_[i]);
  handlersInstalled_ = true;
}

TerminalBackend::~TerminalBackend() {
  Restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeFd >= 0) close(wakeFd);
  wakeFd = -1;
  instanceOpen = false;
}

bool TerminalBackend::Start(std::string& error) {
  if (wakeRead_ < 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    error = std::string("unknown terminal type '") + std::getenv("TERM") + "'";
    return false;
  }
  set_term(screen_);
  active_ = true;
  if (Capability("cup") == nullptr) {
    error = std::string("terminal type '") + std::getenv("TERM") + "' cannot place the cursor";
    return false;
  }
  // The crash handler's way back, in the reverse order of the set-up:
  // attributes, cursor and keypad, and the alternate screen last.
  AppendReset("sgr0");
  AppendReset("cnorm");
  AppendReset("rmkx");
  AppendReset("rmcup");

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
  // A lone Esc must act at once; 25 ms still lets a local terminal deliver
  // every byte of an arrow key's escape sequence.
  set_escdelay(25);
  // Checking for typeahead in the middle of an update only costs a system call per line.
  typeahead(-1);

  SetUpColours();
  SetUpGlyphs();
  BindKeys();

  sigaction(SIGWINCH, nullptr, &cursesWinch);
  Install(SIGWINCH, OnWinch, SA_RESTART, nullptr);
  winchInstalled_ = true;
  lastInput_ = Clock::now();
  return true;
}

void TerminalBackend::SetUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  if (!has_colors() || (noColour != nullptr && *noColour != '\0') || start_color() != OK) return;
  // Direct-colour terminals take numbers from 8 up as RGB values, so only
  // their first eight are the ANSI colours.
  if (COLORS >= 16 && COLOR_PAIRS > 128 && tigetflag("RGB") <= 0) {
    palette_ = Palette::Sixteen;
    // Every cell names its pair, so pair 0 only serves curses' reset after each
    // update; as the terminal's own colours that reset is a few bytes shorter.
    use_default_colors();
    DropColourResetBeforeSgr0();
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(SixteenColourPair(fg, bg), static_cast<short>(Ansi[fg & 7] + (fg & 8)), Ansi[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    palette_ = Palette::EightBold;
    for (short fg = 0; fg < 8; ++fg)
      for (short bg = 0; bg < 8; ++bg)
        if (EightColourPair(fg, bg) != 0) init_pair(EightColourPair(fg, bg), fg, bg);
  } else {
    return;
  }
  colours_ = COLORS;
}

void TerminalBackend::SetUpGlyphs() {
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    wide_[code] = wcwidth(c) == 1 ? c : L'?';
    narrow_[code] = code >= ' ' && code < 127 ? static_cast<chtype>(code) : '?';
  }
  // Without UTF-8 the line-drawing set stands in; double and mixed lines
  // take the single line of the same shape.
  const std::pair<int, chtype> lines[] = {
      {179, ACS_VLINE},    {180, ACS_RTEE},     {181, ACS_RTEE},     {182, ACS_RTEE},
      {183, ACS_URCORNER}, {184, ACS_URCORNER}, {185, ACS_RTEE},     {186, ACS_VLINE},
      {187, ACS_URCORNER}, {188, ACS_LRCORNER}, {189, ACS_LRCORNER}, {190, ACS_LRCORNER},
      {191, ACS_URCORNER}, {192, ACS_LLCORNER}, {193, ACS_BTEE},     {194, ACS_TTEE},
      {195, ACS_LTEE},     {196, ACS_HLINE},    {197, ACS_PLUS},     {198, ACS_LTEE},
      {199, ACS_LTEE},     {200, ACS_LLCORNER}, {201, ACS_ULCORNER}, {202, ACS_BTEE},
      {203, ACS_TTEE},     {204, ACS_LTEE},     {205, ACS_HLINE},    {206, ACS_PLUS},
      {207, ACS_BTEE},     {208, ACS_BTEE},     {209, ACS_TTEE},     {210, ACS_TTEE},
      {211, ACS_LLCORNER}, {212, ACS_LLCORNER}, {213, ACS_ULCORNER}, {214, ACS_ULCORNER},
      {215, ACS_PLUS},     {216, ACS_PLUS},     {217, ACS_LRCORNER}, {218, ACS_ULCORNER},
      {176, ACS_CKBOARD},  {177, ACS_CKBOARD},  {178, ACS_CKBOARD},  {219, ACS_BLOCK},
      {248, ACS_DEGREE},   {241, ACS_PLMINUS},  {249, ACS_BULLET},   {250, ACS_BULLET},
      {7, ACS_BULLET},     {4, ACS_DIAMOND},    {24, ACS_UARROW},    {25, ACS_DARROW},
      {26, ACS_RARROW},    {27, ACS_LARROW},    {30, ACS_UARROW},    {31, ACS_DARROW},
      {16, ACS_RARROW},    {17, ACS_LARROW},    {242, ACS_GEQUAL},   {243, ACS_LEQUAL},
      {227, ACS_PI},       {156, ACS_STERLING}, {0, ' '},            {255, ' '},
  };
  for (const auto& [code, glyph] : lines) narrow_[code] = glyph;
}

// Each key capability of the terminal's description becomes the curses code
// that curses gives for its sequence; keys we bind nothing to are read whole
// and ignored.
void TerminalBackend::BindKeys() {
  for (const KeyBinding& binding : KeyBindings()) {
    const char* sequence = Capability(binding.Capability);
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
      PutCell(x, y, cell);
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

void TerminalBackend::PutCell(int x, int y, Cell cell) {
  const Look look = LookOf(cell.A, palette_);
  const std::uint8_t ch = look.Blank ? ' ' : cell.Ch;
  if (utf8_) {
    const wchar_t text[2] = {wide_[ch], L'\0'};
    cchar_t glyph;
    setcchar(&glyph, text, look.Attrs, look.Pair, nullptr);
    mvwadd_wch(stdscr, y, x, &glyph);
  } else {
    // The bottom right cell reports an error, since the cursor cannot move
    // past it; the character is in place all the same.
    mvwaddch(stdscr, y, x, narrow_[ch] | look.Attrs | COLOR_PAIR(look.Pair));
  }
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
  if (tooSmall_) keys_.clear();
  return break_ || !keys_.empty();
}

// Reads whatever curses holds or the terminal has ready, without waiting.
void TerminalBackend::Pump() {
  if (!active_) return;
  int units = 0;
  for (;;) {
    Settle();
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
  decoder_.Quiet(static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput_).count()));
  Collect();
}

int TerminalBackend::QuietMs() const {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput_).count();
  return waited >= KeyDecoder::QuietMs ? 0 : KeyDecoder::QuietMs - static_cast<int>(waited);
}

void TerminalBackend::Collect() {
  while (std::optional<KeyPress> key = decoder_.Take()) {
    if (*key == CtrlZ)
      Suspend();
    else if (key->Break)
      break_ = true;
    else
      keys_.push_back(*key);
  }
}

// Ctrl-Z stops the program as the shell expects: terminal back, stop, and
// the whole screen again on resume.
void TerminalBackend::Suspend() {
  endwin();
  struct sigaction previous {};
  Install(SIGTSTP, SIG_DFL, 0, &previous);
  raise(SIGTSTP);  // stops here; an orphaned process group goes straight on
  sigaction(SIGTSTP, &previous, nullptr);
  Redraw();
}

void TerminalBackend::CheckSignals() {
  char buffer[64];
  while (read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
  if (stopSignal != 0) Exit(128 + stopSignal);
  if (breakSignal != 0) {
    breakSignal = 0;
    break_ = true;
  }
}

// Sleeps until the terminal or the wake pipe has something or the timeout
// passes (none: no limit). The terminal gone away ends the program as a hang-up would.
void TerminalBackend::Block(std::optional<Clock::duration> timeout) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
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

void TerminalBackend::SleepFor(Clock::duration duration) {
  const Clock::time_point end = Clock::now() + duration;
  for (;;) {
    Pump();
    CheckSignals();
    const Clock::time_point now = Clock::now();
    if (now >= end) return;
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
    endwin();  // attributes and modes back, the alternate screen left last
    std::fflush(stdout);
  }
  if (winchInstalled_) {
    sigaction(SIGWINCH, &cursesWinch, nullptr);
    winchInstalled_ = false;
  }
  if (handlersInstalled_) {
    for (std::size_t i = 0; i < std::size(Handled); ++i) sigaction(Handled[i].Signo, &previous_[i], nullptr);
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
