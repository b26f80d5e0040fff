#include "screen/console.h"

#include <gtest/gtest.h>

#include "support/headless_console.h"

TEST(ConsoleTest, PutTextPadsWrapsAtTheRightEdgeAndScrollsBelowTheBottom) {
  HeadlessConsole console;
  SetConsoleWindow(11, 3, 15, 4);  // 5 columns, 2 rows
  SetTextAttr(0x1E);
  PutText("ab", 4);  // two blanks of padding, then ab
  PutText("cdefg");
  // The padded ab fills columns 1 to 4, c takes column 5, and defg wraps to row 2, leaving the
  // cursor in its last column.
  EXPECT_EQ(RowsAt(console, 11, 3, 5, 2), (std::vector<std::string>{"  abc", "defg "}));
  EXPECT_EQ(GetCursorPos().X, 5);
  EXPECT_EQ(GetCursorPos().Y, 2);
  PutText("hij");  // the last cell scrolls at once; the new bottom row is blank
  EXPECT_EQ(RowsAt(console, 11, 3, 5, 2), (std::vector<std::string>{"defgh", "ij   "}));
  EXPECT_EQ(console.AttrAt(15, 4), 0x1E);
  EXPECT_EQ(console.CharAt(10, 3), ' ');  // outside the window nothing moved
  EXPECT_EQ(console.AttrAt(16, 3), 0x07);
}

TEST(ConsoleTest, MoveToIsRelativeAndIgnoredOutsideTheWindow) {
  HeadlessConsole console;
  SetConsoleWindow(2, 2, 79, 24);
  struct Case {
    int x, y, wantX, wantY;
  };
  // The rows share one cursor, so a refused move expects the position of the last accepted one.
  // The window is 78 by 23, which puts x 79 and y 24 just outside.
  const Case cases[] = {{1, 1, 1, 1}, {78, 23, 78, 23}, {79, 5, 78, 23}, {5, 24, 78, 23}, {0, 1, 78, 23}, {3, 4, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    MoveTo(c.x, c.y);
    EXPECT_EQ(GetCursorPos().X, c.wantX);
    EXPECT_EQ(GetCursorPos().Y, c.wantY);
  }
  PutText("Z");
  EXPECT_EQ(console.CharAt(4, 5), 'Z');  // window column 3, row 4
}

TEST(ConsoleTest, InvalidWindowIsIgnoredAndClearUsesTheCurrentAttribute) {
  HeadlessConsole console;
  // The right edge lies left of the left edge here, and the next call asks for column 81 of 80.
  SetConsoleWindow(10, 10, 5, 12);
  SetConsoleWindow(1, 1, 81, 25);
  SetBackground(15);  // only the low three bits count: 7
  SetForeground(1);
  // Background 7 goes in the high four bits and foreground 1 in the low four, giving 0x71.
  EXPECT_EQ(TextAttr(), 0x71);
  ClearWindow();  // still the whole screen
  EXPECT_EQ(console.AttrAt(1, 1), 0x71);
  EXPECT_EQ(console.AttrAt(80, 25), 0x71);
}

TEST(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  HeadlessConsole console;
  console.ScriptKeys({'a', Key::F7, Key::Up, 'b'});
  EXPECT_EQ(WaitKey(), 'a');
  EXPECT_EQ(WaitKey(), 0);
  EXPECT_TRUE(KeyWaiting());  // the pending scan code counts
  EXPECT_EQ(WaitKey(), Scan::F7);
  EXPECT_EQ(WaitKeyPress(), 0);  // Up, and its scan code dropped with it
  EXPECT_EQ(WaitKey(), 'b');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_THROW(WaitKey(), OutOfScriptedKeys);
}

TEST(ConsoleTest, TheScreenIsPresentedBeforeEveryWaitAndOnlyThen) {
  HeadlessConsole console;
  console.ScriptKeys({'x'});
  PutText("hi");
  EXPECT_EQ(console.Device().Presents, 0);
  PauseMs(3500);
  EXPECT_EQ(console.Device().Presents, 1);
  EXPECT_EQ(console.Device().Presented.At(0, 0).Ch, 'h');
  (void)WaitKey();
  EXPECT_EQ(console.Device().Presents, 2);
  EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
}

// A scripted stretch without a key lets a timed wait pass whole, as a user
// who pauses does, while a key read waits through it.
TEST(ConsoleTest, AScriptedQuietEndsATimedWaitWithoutAKey) {
  HeadlessConsole console;
  console.ScriptKeys({'a', HeadlessBackend::Quiet, 'b', HeadlessBackend::Quiet, HeadlessBackend::Quiet, 'c'});
  EXPECT_TRUE(KeyWithinMs(1000));  // 'a' is there at once
  EXPECT_EQ(WaitKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyWithinMs(1000));  // the quiet passes
  EXPECT_TRUE(KeyWithinMs(1000));
  EXPECT_EQ(WaitKey(), 'b');
  EXPECT_EQ(WaitKey(), 'c');  // a read waits through both
  EXPECT_EQ(console.Pauses(), std::vector<int>{1000});
  EXPECT_TRUE(console.KeysLeft().empty());
}

TEST(ConsoleTest, StartupTakesMonochromeModeAndTheAttributeUnderTheCursor) {
  HeadlessConsole colour;
  EXPECT_EQ(StartupVideoMode(), 3);
  EXPECT_EQ(TextAttr(), 0x07);
  // The first console is still alive here, so the startup values must follow the newest one.
  HeadlessConsole mono(0);
  EXPECT_EQ(StartupVideoMode(), 7);
}

TEST(ConsoleDeathTest, CtrlBreakAtAKeyWaitEndsWith255) {
  EXPECT_EXIT(
      {
        HeadlessConsole console;
        console.ScriptKeys({Key::CtrlBreak});
        (void)WaitKey();
      },
      testing::ExitedWithCode(255), "");
}

TEST(ConsoleDeathTest, FatalStopWritesTheErrorAndExitsWithItsNumber) {
  EXPECT_EXIT(
      {
        HeadlessConsole console;
        FatalStop(2, "0000:SAVE");
      },
      testing::ExitedWithCode(2), "^Runtime error 002 at 0000:SAVE\\.\n$");
}
