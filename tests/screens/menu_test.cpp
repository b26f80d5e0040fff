/*
 * Checks how the main menu turns keys into a choice and what it draws on the way. Each test opens
 * the menu's window, has SetUpMainMenu prepare the menu in a ScreenState and then calls RunMenu
 * with scripted keys. CurrentChoice carries the result, 0 for none, while LastChoice is where the
 * next run puts its bar.
 */
#include "screens/menu.h"

#include <gtest/gtest.h>

#include "screen/window_stack.h"
#include "screens/main_screen.h"
#include "support/headless_console.h"

namespace {

// The main menu's window: rows 9-16, columns 27-50, white on blue.
void OpenMenuWindow() { OpenWindow(9, 27, 8, 24, 0x1F, 0x1F, 1, 0, 0, 0); }

// Gives the screen row of the bar, 0 if there is none and -1 if two or more rows carry it. A row
// counts only if both ends of the window's interior, columns 28 and 49, have the bar's colour.
int BarRow(const HeadlessConsole& console) {
  int found = 0;
  for (int row = 10; row <= 15; ++row)
    if (console.AttrAt(28, row) == 0x70 && console.AttrAt(49, row) == 0x70) found = found == 0 ? row : -1;
  return found;
}

}  // namespace

TEST(MenuTest, KeysMoveTheBarAndChoose) {
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    int choice, last;
  };
  // Only a letter changes LastChoice: q leaves 6 in it, while Enter on item 6 and Esc both leave
  // the 1 it had. In the Home and End case the bar goes to 6, 5, 1 and 2, where Enter takes it.
  const Case cases[] = {
      {"Enter takes the first item", {Key::Enter}, 1, 1},
      {"Down then Enter", {Key::Down, Key::Enter}, 2, 1},
      {"Up on the first wraps to the last", {Key::Up, Key::Enter}, 6, 1},
      {"Down on the last wraps to the first", {Key::End, Key::Down, Key::Enter}, 1, 1},
      {"Home and End", {Key::End, Key::Up, Key::Home, Key::Down, Key::Enter}, 2, 1},
      {"q picks Quit at once", {'q'}, 6, 6},
      {"Q too", {'Q'}, 6, 6},
      {"e picks Enter Data", {Key::Down, 'e'}, 1, 1},
      {"c picks Compare Companies", {'c'}, 4, 4},
      {"C too, after File Directory", {Key::Down, Key::Down, 'C'}, 4, 4},
      {"p picks Program Info", {'p'}, 5, 5},
      {"End then Up: Program Info", {Key::End, Key::Up, Key::Enter}, 5, 1},
      {"Esc gives 0 and keeps LastChoice", {Key::Down, Key::Esc}, 0, 1},
      {"ignored keys",
       {Key::Left, Key::Right, Key::PgUp, Key::PgDn, Key::Ins, Key::Del, Key::F7, Ext(Scan::F1), '7', 'x', Key::Down,
        Key::Enter},
       2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    ScreenState state;
    OpenMenuWindow();
    SetUpMainMenu(state);
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    RunMenu(state.MainMenu);
    EXPECT_EQ(state.MainMenu.CurrentChoice, c.choice);
    EXPECT_EQ(state.MainMenu.LastChoice, c.last);
    // Ignored keys must be read too; a key left over would mean that the menu ended early.
    EXPECT_TRUE(console.KeysLeft().empty());
  }
}

TEST(MenuTest, BarCoversTheInteriorRowAndLeavesTheHotLetterBehind) {
  HeadlessConsole console;
  ScreenState state;
  OpenMenuWindow();
  SetUpMainMenu(state);
  console.ScriptKeys({Key::Down, Key::Down, Key::Esc});
  RunMenu(state.MainMenu);
  EXPECT_EQ(BarRow(console), 12);  // Esc leaves the bar where it was
  EXPECT_EQ(console.TextAt(30, 12, 18), "File Directory    ");
  EXPECT_EQ(console.AttrAt(30, 12), 0x70);  // the bar covers the hot letter
  for (int row : {10, 11, 13, 14, 15}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(console.AttrAt(28, row), 0x1F);
    EXPECT_EQ(console.AttrAt(30, row), 0x1E);  // yellow on blue first letter
    EXPECT_EQ(console.AttrAt(31, row), 0x1F);
  }
  EXPECT_EQ(console.TextAt(30, 10, 18), "Enter Data        ");
  EXPECT_EQ(console.TextAt(30, 13, 18), "Compare Companies ");
  EXPECT_EQ(console.TextAt(30, 15, 18), "Quit To DOS       ");
  // The next run starts on LastChoice after Esc.
  console.ScriptKeys({Key::Enter});
  RunMenu(state.MainMenu);
  EXPECT_EQ(state.MainMenu.CurrentChoice, 1);
}

TEST(MenuTest, SecondRunStartsOnTheLastChoice) {
  HeadlessConsole console;
  ScreenState state;
  OpenMenuWindow();
  SetUpMainMenu(state);
  // The letter r sets LastChoice to 2. Esc then ends the second run before the bar moves, so row
  // 11 is where that run began.
  console.ScriptKeys({'r'});
  RunMenu(state.MainMenu);
  console.ScriptKeys({Key::Esc});
  RunMenu(state.MainMenu);
  EXPECT_EQ(BarRow(console), 11);
}

TEST(MenuTest, DisabledItemsAreSkippedAndCannotBePicked) {
  struct Case {
    const char* name;
    const char* flags;
    std::vector<KeyPress> keys;
    int choice;
  };
  // One flag for each item in order, 0 for disabled. With 111110, Up from item 1 wraps to 6, finds
  // it disabled and goes on to 5.
  const Case cases[] = {
      {"Down skips", "101111", {Key::Down, Key::Enter}, 3},
      {"Up skips and wraps", "111110", {Key::Up, Key::Enter}, 5},
      {"its letter does nothing", "101111", {'r', Key::Enter}, 1},
      {"entry moves off a disabled start", "011111", {Key::Enter}, 2},
      {"Home finds the first selectable", "001111", {Key::End, Key::Home, Key::Enter}, 3},
      {"End finds the last selectable", "111000", {Key::End, Key::Enter}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    ScreenState state;
    OpenMenuWindow();
    SetUpMainMenu(state);
    state.MainMenu.EnableFlags = c.flags;
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    RunMenu(state.MainMenu);
    EXPECT_EQ(state.MainMenu.CurrentChoice, c.choice);
    // flags[1] belongs to the second item, Retrieve File on row 11, whose first letter must have
    // the same grey as the rest.
    if (c.flags[1] == '0') {
      EXPECT_EQ(console.AttrAt(30, 11), 0x18);  // dark grey on blue, no hot letter
      EXPECT_EQ(console.AttrAt(31, 11), 0x18);
    }
  }
}

TEST(MenuTest, NothingSelectableReturnsZeroWithoutAKey) {
  HeadlessConsole console;  // no keys: a key wait would throw
  ScreenState state;
  OpenMenuWindow();
  SetUpMainMenu(state);
  state.MainMenu.EnableFlags = "000000";
  // A nonzero choice set beforehand, so that the 0 below can only have come from RunMenu.
  state.MainMenu.CurrentChoice = 2;
  RunMenu(state.MainMenu);
  EXPECT_EQ(state.MainMenu.CurrentChoice, 0);
  EXPECT_EQ(state.MainMenu.LastChoice, 0);
  EXPECT_EQ(console.CharAt(30, 10), ' ');  // nothing drawn
}
