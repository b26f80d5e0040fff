/*
 * Checks the program from start-up to quitting by reading the cells of a headless console. Each
 * test scripts its keys and calls StartUp or RunKestrova; the first key is a blank that leaves the
 * start-up notice. If the keys end while the program still waits for one, OutOfScriptedKeys is
 * thrown and the screen stays as it was at that wait. Screen positions count from 1, except in
 * Grid::At, which counts from 0.
 */
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"

namespace {

// width counts both end characters and must be at least 2: below that, width - 2 is negative and
// the cast makes it a huge count.
std::string Line(char left, char fill, char right, int width) {
  return std::string(1, left) + std::string(static_cast<std::size_t>(width - 2), fill) + std::string(1, right);
}

// The whole main screen as it must read, built from the documented positions.
std::vector<std::string> ExpectedMainScreen(const std::string& date, const std::string& adapter) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  // Overwrites as many cells as text has, so a row stays 80 wide as long as the text ends by
  // column 80. Later calls win, so each box is put before the words inside it.
  auto put = [&](int row, int col, const std::string& text) { rows[row - 1].replace(col - 1, text.size(), text); };
  put(1, 20, Line('+', '-', '+', 35));
  for (int r = 2; r <= 4; ++r) put(r, 20, Line('|', ' ', '|', 35));
  put(5, 20, Line('+', '-', '+', 35));
  put(2, 30, "Kestrova 2.50A");
  put(3, 32, "Main Menu ");
  put(4, 22, "Fundamental Analysis of Stocks");
  put(9, 27, Line('+', '-', '+', 24));
  for (int r = 10; r <= 15; ++r) put(r, 27, Line('|', ' ', '|', 24));
  put(16, 27, Line('+', '-', '+', 24));
  const char* items[] = {"Enter Data",        "Retrieve File", "File Directory",
                         "Compare Companies", "Program Info",  "Quit To DOS"};
  for (int i = 0; i < 6; ++i) put(10 + i, 30, items[i]);
  put(21, 1, Line('+', '-', '+', 79));
  for (int r = 22; r <= 24; ++r) put(r, 1, Line('|', ' ', '|', 79));
  put(25, 1, Line('+', '-', '+', 79));
  // Both texts are centred with the half length rounded down: 3/7/26 has 6 characters and starts
  // at 8 - 3 = 5, VGA Graphics Installed has 22 and starts at 67 - 11 = 56.
  put(24, 8 - static_cast<int>(date.size()) / 2, date);
  put(22, 67 - static_cast<int>(adapter.size()) / 2, adapter);
  return rows;
}

// Box corners and lines read as + - | so that the picture above stays legible.
std::vector<std::string> ScreenAsAscii(const HeadlessConsole& console) {
  std::vector<std::string> rows;
  for (int y = 1; y <= 25; ++y) {
    std::string row;
    for (int x = 1; x <= 80; ++x) {
      const std::uint8_t ch = console.CharAt(x, y);
      row += ch == 196 ? '-' : ch == 179 ? '|' : (ch == 218 || ch == 191 || ch == 192 || ch == 217) ? '+' : char(ch);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(MainScreenTest, EveryCellOfTheMainScreen) {
  HeadlessConsole console(256);
  ScreenState state;
  console.Device().Date = {2026, 3, 7, 6};
  console.ScriptKeys({' '});                            // leaves the start-up notice
  EXPECT_THROW(RunKestrova(state), OutOfScriptedKeys);  // stops at the main menu's first key wait
  EXPECT_EQ(ScreenAsAscii(console), ExpectedMainScreen("3/7/26", "VGA Graphics Installed"));
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const bool titleBox = y <= 5 && x >= 20 && x <= 54;
      const bool statusBox = y >= 21 && x <= 79;
      const bool menuWindow = y >= 9 && y <= 16 && x >= 27 && x <= 50;
      // Row 10 is left out because the bar stands on the first item there and covers its yellow
      // letter.
      const bool hotLetter = x == 30 && y >= 11 && y <= 15;
      const bool bar = y == 10 && x >= 28 && x <= 49;
      Attr want = titleBox || statusBox || menuWindow ? 0x1F : 0x00;
      if (hotLetter) want = 0x1E;
      if (bar) want = 0x70;
      // One wrong cell ends the test, the checks below the loop included, so a shifted box gives
      // one message instead of hundreds.
      if (console.AttrAt(x, y) != want) {
        ADD_FAILURE() << "attribute at column " << x << ", row " << y;
        return;
      }
    }
  }
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(OpenWindowCount(), 1);
}

TEST(MainScreenTest, DateTextAndItsPlace) {
  struct Case {
    SystemDate date;
    const char* text;
    int firstColumn;
  };
  // Month and day carry no leading zero and the year keeps two digits, so 2000 reads 00.
  const Case cases[] = {
      {{1989, 3, 7, 2}, "3/7/89", 5},
      {{1989, 12, 25, 1}, "12/25/89", 4},
      {{2000, 1, 5, 3}, "1/5/00", 5},
      {{2026, 12, 23, 3}, "12/23/26", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateText(c.date), c.text);
    HeadlessConsole console;
    ScreenState state;
    console.Device().Date = c.date;
    console.ScriptKeys({' '});
    StartUp(state);
    EXPECT_EQ(console.TextAt(c.firstColumn, 24, static_cast<int>(std::string(c.text).size())), c.text);
    EXPECT_EQ(console.CharAt(c.firstColumn - 1, 24), ' ');
  }
}

TEST(MainScreenTest, AdapterTextFollowsTheTerminal) {
  struct Case {
    int colours;
    const char* text;
  };
  const Case cases[] = {{0, "MONO Graphics Installed"},
                        {8, "CGA Graphics Installed"},
                        {16, "EGA Graphics Installed"},
                        {256, "VGA Graphics Installed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessConsole console(c.colours);
    ScreenState state;
    console.ScriptKeys({' '});
    StartUp(state);
    // One column serves every case: the MONO text has 23 characters and the others 22, but half of
    // either rounds down to 11.
    EXPECT_EQ(console.TextAt(56, 22, static_cast<int>(std::string(c.text).size())), c.text);
  }
}

TEST(MainScreenTest, MonochromeSetUp) {
  HeadlessConsole console(0);
  ScreenState state;
  console.ScriptKeys({' '});
  StartUp(state);
  EXPECT_EQ(state.MainMenu.DisabledAttr, 0x00);
  EXPECT_EQ(console.State().ExplodeDelay, 3500);
  HeadlessConsole colour(16);
  ScreenState colourState;
  colour.ScriptKeys({' '});
  StartUp(colourState);
  EXPECT_EQ(colourState.MainMenu.DisabledAttr, 0x18);
  EXPECT_EQ(colour.State().ExplodeDelay, 500);
}

TEST(MainScreenTest, QuitLeavesABlankScreenInTheStartupColoursAndTheCursorShown) {
  const KeyPress quitKeys[] = {'q', 'Q', Key::Esc};
  for (KeyPress quit : quitKeys) {
    SCOPED_TRACE(quit.Code);
    HeadlessConsole console;
    ScreenState state;
    // After Down the bar stands on Retrieve File, so each of these keys must quit without the bar
    // being on Quit To DOS.
    console.ScriptKeys({' ', Key::Down, quit});
    EXPECT_EQ(RunKestrova(state), 0);
    EXPECT_EQ(RowsAt(console, 1, 1, 80, 25), std::vector<std::string>(25, std::string(80, ' ')));
    EXPECT_EQ(console.AttrAt(40, 12), 0x07);
    EXPECT_EQ(console.AttrAt(30, 10), 0x07);
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(GetCursorPos().X, 1);
    EXPECT_EQ(GetCursorPos().Y, 1);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST(MainScreenTest, AfterACommandTheBarIsBackOnItsItem) {
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({' ', 'p', ' ', Key::Esc});
  (void)RunKestrova(state);
  // The screen as it was when Esc was awaited: the bar on Program Info.
  const Grid& shown = console.Device().Presented;
  // Column 28 of row 14 is the fifth item, and the row above it is Compare Companies. The live
  // screen cannot show this any more, as quitting has blanked it.
  EXPECT_EQ(shown.At(27, 13).A, 0x70);
  EXPECT_EQ(shown.At(27, 12).A, 0x1F);
}
