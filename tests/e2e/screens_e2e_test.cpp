// The real program in a terminal: the two information screens, a listing of
// data files two pages long, and a terminal made too small and big again.

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "screen_expect.h"

namespace {

constexpr int Black = 0, Blue = 1, LightGrey = 7, Yellow = 14, White = 15;

std::string Repeat(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// A double frame in one colour around a blank interior in another.
void Frame(PaneScreen& screen, int height, int width, int frameFg, int textFg, int bg) {
  Put(screen, 1, 1, "╔" + Repeat("═", width - 2) + "╗", frameFg, bg);
  for (int row = 2; row < height; ++row) {
    Put(screen, row, 1, "║", frameFg, bg);
    Put(screen, row, 2, std::string(std::size_t(width - 2), ' '), textFg, bg);
    Put(screen, row, width, "║", frameFg, bg);
  }
  Put(screen, height, 1, "╚" + Repeat("═", width - 2) + "╝", frameFg, bg);
}

using Lines = std::vector<std::pair<int, std::string>>;  // window row, text

// Both information screens: the whole screen framed yellow on blue, the title
// in the top line, the lines white on blue at 75 cells each, the prompt in the
// bottom line.
PaneScreen InfoScreen(const Lines& lines) {
  PaneScreen screen = BlankScreen(Blue);
  Frame(screen, 25, 80, Yellow, White, Blue);
  Put(screen, 1, 29, " Kestrova Version 2.50A ", White, Blue);
  for (const auto& [row, text] : lines) {
    std::string line = text;
    line.resize(75, ' ');
    Put(screen, row + 1, 3, line, White, Blue);
  }
  Put(screen, 25, 27, "< Press Any Key To Continue >", White, Blue);
  return screen;
}

// Row 23 holds a contact line of the program's own choosing; the rest is fixed.
const std::vector<Region> InfoScreenCells = {{1, 1, 22, 80}, {23, 1, 1, 2}, {23, 79, 1, 2}, {24, 1, 2, 80}};

const Lines StartupNoticeLines = {
    {2, "This program was written for Stock Market Investors. The program preforms"},
    {3, "basic fundamental analysis for stocks."},
    {13, "I make no promise of the reliabality of this program or its performance or"},
    {14, "fitness for any peticular use. The author will not be held liable for the"},
    {15, "use or missuse of this program. Although I have made a reasonable effort"},
    {16, "to make sure this program is bug free, I make no such promise."},
    {18, "Now that that is behind us I hope Kestrova is usefull to everyone"},
    {19, "who uses this program. Any comments or questions are most welcome. Send a"},
    {20, "self addressed stamped envelope to:"},
};

const Lines ProgramInfoLines = {
    {2, "Kestrova is a program for Fundamental Analysis of Stocks. To use"},
    {3, "the program just pick Enter Data, pick a file name for your data, and enter"},
    {4, "the asked for numbers. The program calculates all the ratios and displays"},
    {5, "the results. At this point you return to the main menu. To Retrieve a file"},
    {6, "just enter the file name and the calculations are displayed."},
    {8, "If you have any questions please read the program documentation file."},
    {12, "I make no promise of the reliablity of this program or its performance or"},
    {13, "fitness for any particular use. The author will not be held liable for the"},
    {14, "use or misuse of this program. Although I have made a reasonable effort"},
    {15, "to make sure this program is bug free, I make no such promise."},
    {17, "Support for this program is available by mail or BBS. More information on"},
    {18, "support options are listed in the program documentation."},
};

::testing::AssertionResult MenuBarOn(TmuxSession& session, int item, PaneScreen& settled) {
  return WaitForSettledScreen(
      session, [item](const PaneScreen& screen) { return ShowsMenuBarOn(screen, item); },
      "the bar on item " + std::to_string(item), settled);
}

TEST(InfoScreensE2ETest, ShowTheirTextsInPlaceAndLeaveOnAnyKey) {
  struct Case {
    const char* Name;
    bool FromMenu;  // Program Info; else the notice at start-up
    const Lines* Texts;
    const char* LeaveKey;
  };
  const Case cases[] = {
      {"start-up notice", false, &StartupNoticeLines, "x"},
      {"Program Info", true, &ProgramInfoLines, "F5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TmuxSession session;
    PaneScreen menu;
    if (c.FromMenu) {
      ASSERT_TRUE(StartAtMainMenu(session, menu));
      ASSERT_TRUE(session.SendKeys({"Down", "Down", "Down", "Down"}));
      ASSERT_TRUE(MenuBarOn(session, 5, menu));
      ASSERT_TRUE(session.SendKeys({"Enter"}));
    } else {
      ASSERT_TRUE(session.Run(ShellQuote(KESTROVA_BINARY)));
    }
    ASSERT_TRUE(WaitForScreen(session, InfoScreen(*c.Texts), c.Name, InfoScreenCells));
    const PaneScreen shown = session.Capture();
    const PaneCell& contact = shown.At(23, 3);
    EXPECT_NE(contact.Glyph, " ") << "no contact line in window row 22";
    EXPECT_EQ(contact.Fg, Ansi(White));
    EXPECT_EQ(contact.Bg, Ansi(Blue));

    ASSERT_TRUE(session.SendKeys({c.LeaveKey}));
    if (c.FromMenu) {
      EXPECT_TRUE(WaitForScreen(session, menu, "the main menu as before Program Info"));
    } else {
      PaneScreen mainScreen;
      EXPECT_TRUE(MenuBarOn(session, 1, mainScreen));
    }
  }
}

// The directory window: rows 1-24, columns 1-79, names and prompt blue on light grey.
PaneScreen ListingPage(const std::vector<std::string>& names, std::string_view prompt) {
  PaneScreen screen = BlankScreen(Black);
  Frame(screen, 24, 79, Black, Blue, LightGrey);
  for (std::size_t i = 0; i < names.size(); ++i)
    Put(screen, 2 + int(i % 21), 2 + 15 * int(i / 21), names[i], Blue, LightGrey);
  Put(screen, 23, 2, prompt, Blue, LightGrey);
  return screen;
}
const std::vector<Region> ListingCells = {{1, 1, 24, 79}};

TEST(FileDirectoryE2ETest, ListsAHundredAndSixFilesOnTwoPagesInNameOrder) {
  TmuxSession session;
  // Every other name in lower case, made last to first: listed in name order all the same.
  std::vector<std::string> names;
  for (int n = 1; n <= 106; ++n) {
    char name[32];  // room for any int, so the compiler need not prove n small
    std::snprintf(name, sizeof name, n % 2 == 0 ? "co%03d.kv" : "CO%03d.KV", n);
    names.emplace_back(name);
  }
  for (auto name = names.rbegin(); name != names.rend(); ++name)
    std::ofstream(session.WorkDir() + "/" + *name, std::ios::binary) << std::string(137, '\0');

  PaneScreen mainScreen, onDirectory;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(session.SendKeys({"Down", "Down"}));
  ASSERT_TRUE(MenuBarOn(session, 3, onDirectory));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  const std::vector<std::string> first(names.begin(), names.begin() + 105), last(names.begin() + 105, names.end());
  ASSERT_TRUE(
      WaitForScreen(session, ListingPage(first, " Press any key for more"), "the full first page", ListingCells));
  // An arrow key is one key press: the second page waits for a key of its own,
  // so the Enter after it reaches that page and not the menu.
  ASSERT_TRUE(session.SendKeys({"Down"}));
  ASSERT_TRUE(
      WaitForScreen(session, ListingPage(last, "Press any key to continue"), "the last name alone", ListingCells));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  EXPECT_TRUE(WaitForScreen(session, onDirectory, "the main menu as before File Directory"));
}

TEST(FileDirectoryE2ETest, NamesShowAsUtf8OneCellPerCharacter) {
  TmuxSession session;
  const std::pair<std::string, std::string> shownAs[] = {
      {"caf\xc3\xa9.kv", "café.kv"}, {"bad\xff.kv", "bad?.kv"}, {"ACME.KV", "ACME.KV"}};
  for (const auto& [name, shown] : shownAs) std::ofstream(session.WorkDir() + "/" + name) << std::string(137, '\0');
  const std::vector<std::string> listed = {"ACME.KV", "bad?.kv", "café.kv"};  // in name order

  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(session.SendKeys({"f"}));
  EXPECT_TRUE(
      WaitForScreen(session, ListingPage(listed, "Press any key to continue"), "the three names", ListingCells));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  PaneScreen back;
  EXPECT_TRUE(MenuBarOn(session, 3, back));
}

TEST(TerminalSizeE2ETest, TooSmallATerminalShowsANoticeAndTheScreenComesBackWhole) {
  TmuxSession session;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(session.Resize(70, 20));
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) {
        if (screen.Row(1).find("at least 80x25") == std::string::npos) return false;
        for (int row = 2; row <= TmuxSession::Rows; ++row)
          if (screen.Row(row) != std::string(TmuxSession::Cols, ' ')) return false;
        return true;
      },
      "a one-line notice asking for 80x25"));
  // Typed blind while the screen is hidden, so it must change nothing; the
  // pause lets the program read it before the terminal grows again.
  ASSERT_TRUE(session.SendKeys({"Down"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(session.Resize(TmuxSession::Cols, TmuxSession::Rows));
  EXPECT_TRUE(WaitForScreen(session, mainScreen, "the main screen as before"));
}

}  // namespace
