/*
 * Builds expected screens cell by cell and compares them with captures of a tmux pane. BlankScreen
 * and Put make up a PaneScreen, Notice draws a whole window with them, and LooksAlike judges a
 * rectangle of it against a capture. The waiting functions hand such comparisons to the session's
 * WaitUntil as predicates, and the functions that drive the program chain key presses and waits,
 * returning the first step that fails. Rows and columns count from 1 throughout.
 */
#include "screen_expect.h"

#include <algorithm>

namespace {

constexpr const char* NoticePrompt = "< Press Any Key To Continue >";

bool SameLook(const PaneCell& want, const PaneCell& shown) {
  // Glyphs are already known to be equal when the foreground is reached, so testing want alone for
  // a blank covers both cells.
  return want.Glyph == shown.Glyph && want.Bg == shown.Bg && (want.Glyph == " " || want.Fg == shown.Fg) &&
         want.Bold == shown.Bold && want.Dim == shown.Dim && want.Italic == shown.Italic &&
         want.Underline == shown.Underline && want.Blink == shown.Blink && want.Reverse == shown.Reverse &&
         want.Hidden == shown.Hidden && want.Strike == shown.Strike;
}

// fg/bg per cell as digits, so that a colour difference reads beside the text.
std::string ColourRow(const PaneScreen& screen, const Region& region, int row) {
  std::string out;
  for (int c = region.Col; c < region.Col + region.Width; ++c) {
    const PaneCell& cell = screen.At(row, c);
    out += " " + std::to_string(cell.Fg) + "/" + std::to_string(cell.Bg) + (cell.Bold ? "b" : "") +
           (cell.Reverse ? "r" : "");
  }
  return out;
}

}  // namespace

PaneScreen BlankScreen(int bg) {
  PaneScreen screen;
  PaneCell blank;
  blank.Bg = Ansi(bg);
  screen.Cells.assign(TmuxSession::Rows, std::vector<PaneCell>(TmuxSession::Cols, blank));
  return screen;
}

void Put(PaneScreen& screen, int row, int col, std::string_view text, int fg, int bg) {
  for (std::size_t i = 0; i < text.size(); ++col) {
    // Takes in the UTF-8 continuation bytes (10xxxxxx) after the lead byte: the three bytes of "╔"
    // give length 3 and fill one cell, so i moves by bytes while col moves by one.
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    // Text that runs past the right edge throws std::out_of_range here; it neither wraps nor gets
    // cut off.
    PaneCell& cell = screen.Cells.at(std::size_t(row - 1)).at(std::size_t(col - 1));
    // Starts from a fresh cell so that no attribute of what was drawn there before shows through.
    cell = PaneCell{};
    cell.Glyph = std::string(text.substr(i, length));
    cell.Fg = Ansi(fg);
    cell.Bg = Ansi(bg);
    i += length;
  }
}

bool LooksAlike(const PaneScreen& want, const PaneScreen& shown, const Region& region) {
  for (int r = region.Row; r < region.Row + region.Height; ++r)
    for (int c = region.Col; c < region.Col + region.Width; ++c)
      if (!SameLook(want.At(r, c), shown.At(r, c))) return false;
  return true;
}

std::string Differences(const PaneScreen& want, const PaneScreen& shown, const Region& region) {
  std::string out;
  for (int r = region.Row; r < region.Row + region.Height; ++r) {
    // A region one row high lets LooksAlike judge each row by itself, and rows that match stay out
    // of the report.
    const Region line{r, region.Col, 1, region.Width};
    if (LooksAlike(want, shown, line)) continue;
    out += "row " + std::to_string(r) + " from column " + std::to_string(region.Col) + "\n  wanted |" +
           want.Text(r, region.Col, region.Width) + "|\n  shown  |" + shown.Text(r, region.Col, region.Width) +
           "|\n  wanted colours" + ColourRow(want, line, r) + "\n  shown colours " + ColourRow(shown, line, r) + "\n";
  }
  return out;
}

::testing::AssertionResult WaitForScreen(TmuxSession& session, const PaneScreen& want, std::string_view what,
                                         const std::vector<Region>& regions, TmuxSession::Duration timeout) {
  PaneScreen last;
  const auto alike = [&](const PaneScreen& screen) {
    // Kept before any comparison can return early, so that a time-out reports on the last screen
    // judged.
    last = screen;
    for (const Region& region : regions)
      if (!LooksAlike(want, screen, region)) return false;
    return true;
  };
  const auto shown = session.WaitUntil(alike, what, timeout);
  if (shown) return shown;
  std::string differences;
  for (const Region& region : regions) differences += Differences(want, last, region);
  return ::testing::AssertionFailure() << shown.message() << differences;
}

::testing::AssertionResult WaitForSettledScreen(TmuxSession& session,
                                                const std::function<bool(const PaneScreen&)>& ready,
                                                std::string_view what, PaneScreen& settled) {
  PaneScreen previous;
  bool havePrevious = false;
  return session.WaitUntil(
      [&](const PaneScreen& screen) {
        // havePrevious must come before LooksAlike, since previous holds no capture on the first
        // call. ready is asked of the newer capture only; the older one counts by looking the
        // same.
        const bool settledNow = ready(screen) && havePrevious && LooksAlike(previous, screen);
        previous = screen;
        havePrevious = true;
        // Written on success alone: after a time-out the caller's screen is as it was.
        if (settledNow) settled = screen;
        return settledNow;
      },
      what);
}

namespace {

// Where a notice's window stands and how wide it is.
Region NoticeWindow(std::string_view text) {
  int length = 0;  // in cells: code points
  for (const char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const int width = std::max(19, length + 2);
  // The window grows evenly about column 41: 10 code points give width 19 at columns 32-50, 27
  // give width 29 at columns 27-55. The longest text that fits has 74: width 76 from column 3, its
  // shadow ending in column 80.
  return {11, 32 - (width - 18) / 2, 3, width};
}

}  // namespace

PaneScreen Notice(std::string_view text) {
  // DOS numbers, which Put turns into the terminal's: Red 4 is stored as 1, Yellow 14 as 11.
  constexpr int Yellow = 14, White = 15, Black = 0, Red = 4, LightGrey = 7;
  const Region window = NoticeWindow(text);
  const auto repeated = [](std::string_view glyph, int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += glyph;
    return line;
  };
  const int right = window.Col + window.Width - 1;
  PaneScreen screen = BlankScreen(Black);
  Put(screen, 11, window.Col, "╔" + repeated("═", window.Width - 2) + "╗", Yellow, Red);
  Put(screen, 12, window.Col, "║", Yellow, Red);
  // Fills the interior first, so that a text shorter than the window still has red cells after it.
  Put(screen, 12, window.Col + 1, repeated(" ", window.Width - 2), White, Red);
  Put(screen, 12, window.Col + 1, text, White, Red);
  Put(screen, 12, right, "║", Yellow, Red);
  Put(screen, 13, window.Col, "╚" + repeated("═", window.Width - 2) + "╝", Yellow, Red);
  // The shadow lies one row down and two columns right of the window, so row 11 has none beside
  // it.
  Put(screen, 12, right + 1, "░░", Black, LightGrey);
  Put(screen, 13, right + 1, "░░", Black, LightGrey);
  Put(screen, 14, window.Col + 2, repeated("░", window.Width), Black, LightGrey);
  return screen;
}

std::vector<Region> NoticeCells(std::string_view text) {
  const Region window = NoticeWindow(text);
  // For a short text these are columns 32-50 of rows 11-13, columns 51-52 of rows 12-13 and
  // columns 34-52 of row 14. Comparing more would fail wherever the menu shows around the notice,
  // as Notice leaves the rest black.
  return {window, {12, window.Col + window.Width, 2, 2}, {14, window.Col + 2, 1, window.Width}};
}

::testing::AssertionResult ChooseWithName(TmuxSession& session, std::string_view baseName) {
  if (auto chosen = session.SendKeys({"Enter"}); !chosen) return chosen;
  // The name is typed only once the prompt is up, so that its letters go to the field and not to
  // the menu.
  if (auto prompt = session.WaitForText("Enter File Name"); !prompt) return prompt;
  if (auto typed = session.SendText(baseName); !typed) return typed;
  // Returns once the key is sent; waiting for what the program then shows is left to the caller.
  return session.SendKeys({"Enter"});
}

::testing::AssertionResult FillScreen(TmuxSession& session, const std::vector<std::string>& fields,
                                      const std::string& answer) {
  for (const std::string& field : fields) {
    // An empty string sends Enter alone, passing over the field without typing.
    if (!field.empty())
      if (auto typed = session.SendText(field); !typed) return typed;
    if (auto entered = session.SendKeys({"Enter"}); !entered) return entered;
  }
  if (auto asked = session.WaitForText("Is Everything OK ? (y/n)"); !asked) return asked;
  return session.SendKeys({answer});
}

bool ShowsMenuBarOn(const PaneScreen& screen, int item) {
  static const char* const items[] = {"Enter Data        ", "Retrieve File     ", "File Directory    ",
                                      "Compare Companies ", "Program Info      ", "Quit To DOS       "};
  if (screen.Text(2, 30, 14) != "Kestrova 2.50A") return false;
  for (int i = 1; i <= 6; ++i) {
    // The padding to 18 columns counts: a window covering even the blanks after a name makes this
    // fail.
    if (screen.Text(9 + i, 30, 18) != items[i - 1]) return false;
    // Columns 28 and 49 lie on either side of the text, and both must be light grey for the bar to
    // count. Every other item must lack it: for item 3 only row 12 may have it.
    const bool bar = screen.At(9 + i, 28).Bg == Ansi(7) && screen.At(9 + i, 49).Bg == Ansi(7);
    if (bar != (i == item)) return false;
  }
  return true;
}

::testing::AssertionResult StartAtMainMenu(TmuxSession& session, PaneScreen& mainScreen, std::string_view commandPrefix,
                                           std::string_view binary) {
  // Only binary is quoted. commandPrefix goes in as it stands, so it must bring its own space at
  // the end.
  if (auto started = session.Run(std::string(commandPrefix) + ShellQuote(binary)); !started) return started;
  if (auto notice = session.WaitForText(NoticePrompt); !notice) return notice;
  if (auto sent = session.SendKeys({"Enter"}); !sent) return sent;
  return WaitForSettledScreen(
      session, [](const PaneScreen& screen) { return ShowsMenuBarOn(screen, 1); }, "the main menu", mainScreen);
}
