#include "screens/info_screens.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/main_screen.h"
#include "support/headless_console.h"

namespace {

std::string Row(const Grid& g, int row) {
  std::string s;
  for (int col = 1; col <= 80; ++col) {
    const std::uint8_t ch = g.At(col - 1, row - 1).Ch;
    s += ch == 205 ? '=' : ch == 186 ? '|' : ch == 201 || ch == 187 || ch == 200 || ch == 188 ? '+' : char(ch);
  }
  return s;
}

std::string Framed(const std::string& text) {
  std::string inside = " " + text;
  inside.resize(78, ' ');
  return "|" + inside + "|";
}

// The screen as it stood at the screen's key wait.
Grid Shown(void (*screen)()) {
  HeadlessConsole console;
  EXPECT_THROW(screen(), OutOfScriptedKeys);
  return console.Device().Presented;
}

}  // namespace

TEST(InfoScreensTest, StartupNoticeCells) {
  const Grid g = Shown(ShowStartupNotice);
  EXPECT_EQ(Row(g, 1), "+" + std::string(27, '=') + " Kestrova Version 2.50A " + std::string(27, '=') + "+");
  EXPECT_EQ(Row(g, 3), Framed("This program was written for Stock Market Investors. The program preforms"));
  EXPECT_EQ(Row(g, 14), Framed("I make no promise of the reliabality of this program or its performance or"));
  EXPECT_EQ(Row(g, 16), Framed("use or missuse of this program. Although I have made a reasonable effort"));
  EXPECT_EQ(Row(g, 21), Framed("self addressed stamped envelope to:"));
  for (int windowRow : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 21, 23}) {
    SCOPED_TRACE(windowRow);
    EXPECT_EQ(Row(g, windowRow + 1), Framed(""));
  }
  EXPECT_NE(Row(g, 23), Framed(""));  // the contact line
  // The prompt replaces the bottom frame line's characters in columns 27-55.
  EXPECT_EQ(Row(g, 25), "+" + std::string(25, '=') + "< Press Any Key To Continue >" + std::string(24, '=') + "+");
  EXPECT_EQ(g.At(26, 24).A, 0x1F);
  EXPECT_EQ(g.At(25, 24).A, 0x1E);  // frame yellow on blue
  EXPECT_EQ(g.At(2, 2).A, 0x1F);
  EXPECT_EQ(g.At(76, 2).A, 0x1F);  // the 75-character line's blanks are written too
}

TEST(InfoScreensTest, ProgramInfoCells) {
  const Grid g = Shown(ShowProgramInfo);
  EXPECT_EQ(Row(g, 3), Framed("Kestrova is a program for Fundamental Analysis of Stocks. To use"));
  EXPECT_EQ(Row(g, 13), Framed("I make no promise of the reliablity of this program or its performance or"));
  EXPECT_EQ(Row(g, 14), Framed("fitness for any particular use. The author will not be held liable for the"));
  EXPECT_EQ(Row(g, 19), Framed("support options are listed in the program documentation."));
  for (int windowRow : {1, 7, 9, 10, 11, 16, 19, 20, 21, 23}) {
    SCOPED_TRACE(windowRow);
    EXPECT_EQ(Row(g, windowRow + 1), Framed(""));
  }
}

TEST(InfoScreensTest, AnyKeyLeavesAndTheScreenBeneathComesBack) {
  const KeyPress keys[] = {Key::Esc, Key::Enter, 'x', Key::Up, Key::F7};
  for (KeyPress key : keys) {
    SCOPED_TRACE(key.Code + 1000 * key.Scan);
    HeadlessConsole console;
    FillArea(1, 1, 25, 80, '.', 0x13);
    const Grid before = console.Snapshot();
    console.ScriptKeys({key});
    ShowProgramInfo();
    EXPECT_EQ(console.Snapshot(), before);
    EXPECT_FALSE(console.State().PendingScan.has_value());  // nothing left for the menu
    EXPECT_FALSE(CursorVisible());
  }
}

TEST(InfoScreensTest, NoticeComesFirstAndGrowsWithTheInitialDelayEvenOnMonochrome) {
  HeadlessConsole console(0);
  ScreenState state;
  console.ScriptKeys({Key::Up});
  EXPECT_THROW(RunKestrova(state), OutOfScriptedKeys);  // stops at the main menu's first key wait
  EXPECT_EQ(console.ExplodeSteps(), std::vector<int>(13, 500));
  EXPECT_EQ(console.TextAt(30, 2, 14), "Kestrova 2.50A");  // the main screen came after it

  console.Device().ExplodeSteps.clear();
  console.ScriptKeys({'p', ' '});
  EXPECT_THROW(MainLoop(state), OutOfScriptedKeys);
  EXPECT_EQ(console.ExplodeSteps(), std::vector<int>(13, 3500));
}

TEST(InfoScreensTest, StartupScreenBeneathTheNoticeIsTheClearedScreen) {
  HeadlessConsole console;
  ScreenState state;
  FillArea(1, 1, 25, 80, '#', 0x4F);  // what the terminal showed before
  console.ScriptKeys({' '});
  StartUp(state);
  // The notice's window saved the blank screen that the start-up clearing left.
  EXPECT_EQ(console.CharAt(1, 8), ' ');
  EXPECT_EQ(console.AttrAt(1, 8), 0x00);  // then the main screen filled it black on black
}
