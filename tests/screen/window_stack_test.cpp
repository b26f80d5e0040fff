#include "screen/window_stack.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "support/headless_console.h"

TEST(WindowStackTest, FramedWindowDrawsBorderAndLeavesNeighboursAlone) {
  HeadlessConsole console;
  OpenWindow(4, 10, 5, 12, MakeAttr(14, 1), MakeAttr(15, 1), 2, 0, 0, 0);
  WriteInWindow(1, 1, " Notice ");
  EXPECT_EQ(RowsAt(console, 9, 4, 13, 6),
            (std::vector<std::string>{" ╔══════════╗", " ║ Notice   ║", " ║          ║", " ║          ║",
                                      " ╚══════════╝", "             "}));
  EXPECT_EQ(console.AttrAt(11, 5), 0x1E);
  EXPECT_EQ(console.AttrAt(10, 4), 0x1F);
  EXPECT_EQ(console.AttrAt(9, 5), 0x07);
  // The interior is the console window, in the text attribute, cursor at its (1, 1).
  EXPECT_EQ(TextAttr(), 0x1E);
  EXPECT_EQ(TheConsole().CursorX, 10);
  EXPECT_EQ(TheConsole().CursorY, 4);
  PutText("0123456789xy");  // ten cells wide: wraps onto the next interior row
  EXPECT_EQ(console.TextAt(11, 5, 10), "0123456789");
  EXPECT_EQ(console.TextAt(11, 6, 2), "xy");
}

TEST(WindowStackTest, FrameStylesUseTheirCharacters) {
  struct Case {
    int style;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {0, {"   ", "   ", "   "}},
      {1, {"┌─┐", "│ │", "└─┘"}},
      {2, {"╔═╗", "║ ║", "╚═╝"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HeadlessConsole console;
    // The x background shows that style 0 really writes spaces and that the middle of each box is
    // blanked too.
    FillArea(1, 1, 25, 80, 'x', 0x07);
    DrawBox(2, 2, 3, 3, 0x07, 0x07, c.style, 0, 0, 0);
    EXPECT_EQ(RowsAt(console, 2, 2, 3, 3), c.rows);
    EXPECT_EQ(OpenWindowCount(), 0);  // a box is not a window
  }
}

TEST(WindowStackTest, CloseRestoresCellsConsoleWindowAttributeAndCursor) {
  HeadlessConsole console;
  FillArea(1, 1, 25, 80, '.', 0x13);
  OpenWindow(9, 27, 7, 24, 0x1F, 0x1F, 1, 0, 0, 0);
  MoveTo(3, 2);
  const Grid withMenu = console.Snapshot();
  // Its columns 32 to 50 end where the window below ends, so its shadow falls on columns 51 and
  // 52, outside that window. The snapshot comparison thus also proves that cells under a shadow
  // come back.
  OpenWindow(11, 32, 3, 19, MakeAttr(15, 4), MakeAttr(15, 4), 2, MakeAttr(0, 7), 6, 1);
  OpenWindow(1, 1, 25, 80, 0x0F, 0x0F, 0, 0, 0, 0);
  ClearWindow();
  PutText("report");
  // Windows close in reverse order of opening: first the full-screen one, then the one with the
  // shadow, leaving the first window on top with its own cursor position and attribute.
  CloseWindow();
  CloseWindow();
  EXPECT_EQ(console.Snapshot(), withMenu);
  EXPECT_EQ(TextAttr(), 0x1F);
  EXPECT_EQ(GetCursorPos().X, 3);
  EXPECT_EQ(GetCursorPos().Y, 2);
  CloseWindow();
  EXPECT_EQ(console.AttrAt(30, 10), 0x13);
  EXPECT_EQ(TextAttr(), 0x07);  // level 0 keeps the start-up attribute
  MoveTo(80, 25);               // the whole screen is the console window again
  EXPECT_EQ(GetCursorPos().X, 80);
  CloseWindow();  // nothing above level 0: nothing happens
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST(WindowStackTest, ShadowCoversTwoColumnsRightAndTheRowBelow) {
  HeadlessConsole console;
  OpenWindow(11, 32, 3, 19, MakeAttr(15, 4), MakeAttr(15, 4), 2, MakeAttr(0, 7), 6, 0);
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  EXPECT_EQ(RowsAt(console, 31, 11, 22, 4),
            (std::vector<std::string>{" ╔" + repeat("═", 17) + "╗  ", " ║" + repeat(" ", 17) + "║░░",
                                      " ╚" + repeat("═", 17) + "╝░░", "   " + repeat("░", 19)}));
  EXPECT_EQ(console.AttrAt(51, 12), 0x70);
  EXPECT_EQ(console.AttrAt(34, 14), 0x70);
  EXPECT_EQ(console.AttrAt(33, 14), 0x07);
  CloseWindow();
  EXPECT_EQ(RowsAt(console, 31, 11, 22, 4), std::vector<std::string>(4, std::string(22, ' ')));
}

TEST(WindowStackTest, ExplodingWindowGrowsInStepsOfTheDelay) {
  HeadlessConsole console;
  SetExplodeDelay(3500);
  OpenWindow(1, 1, 25, 80, 0x1F, 0x1E, 2, 0, 0, 1);
  // From 3 rows to 25 one row each way per step, from 3 columns to 80 three each way per step.
  EXPECT_EQ(console.ExplodeSteps(), std::vector<int>(13, 3500));
  EXPECT_EQ(console.TextAt(1, 1, 2), "╔═");
  EXPECT_EQ(console.TextAt(79, 25, 2), "═╝");
  EXPECT_EQ(console.AttrAt(40, 12), 0x1F);
  // Each step was shown: the first presented box was 3x3 at the centre.
  CloseWindow();
  EXPECT_EQ(console.CharAt(40, 12), ' ');
  EXPECT_EQ(console.AttrAt(40, 12), 0x07);
}

TEST(WindowStackTest, TitlesStandOnTheFrameLines) {
  struct Case {
    int position, row, col;
  };
  // A window at row 3, column 10, 6 rows by 20 columns; a 4-character title.
  const Case cases[] = {{1, 3, 12}, {2, 3, 18}, {3, 3, 24}, {4, 8, 12}, {5, 8, 18}, {6, 8, 24}};
  // Positions 1 to 3 are left, centre and right on the top line, 4 to 6 the same on the bottom
  // line. The window spans columns 10 to 29, so the centred title starts at 10 + (20 - 4) / 2 =
  // 18, and the right one fills 24 to 27, leaving one line cell before the corner.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    HeadlessConsole console;
    OpenWindow(3, 10, 6, 20, 0x1F, 0x1E, 1, 0, 0, 0);
    WriteWindowTitle(c.position, 0x4F, "Ttle");
    EXPECT_EQ(console.TextAt(c.col, c.row, 4), "Ttle");
    EXPECT_EQ(console.AttrAt(c.col, c.row), 0x4F);
    // The cell before the title must still hold the frame line, so a title may not blank its
    // surroundings.
    EXPECT_EQ(console.CharAt(c.col - 1, c.row), 196);
  }
}

TEST(WindowStackTest, CentredWritesStartWhereTheRuleSays) {
  HeadlessConsole console;
  WriteCentered(2, 20, 55, "Kestrova 2.50A", 0x1F);  // 37 - 14 div 2 = 30
  EXPECT_EQ(console.TextAt(30, 2, 14), "Kestrova 2.50A");
  EXPECT_EQ(console.CharAt(29, 2), ' ');
  OpenWindow(1, 1, 25, 80, 0x1F, 0x1E, 2, 0, 0, 0);
  // Rows count from the interior, which starts on screen row 2, so row 24 lands on screen row 25.
  // The 29 characters fill columns 27 to 55 and take the text attribute, not the frame's 0x1E.
  WriteCenteredInWindow(24, "< Press Any Key To Continue >");  // on the bottom frame line
  EXPECT_EQ(console.TextAt(26, 25, 31), "═< Press Any Key To Continue >═");
  EXPECT_EQ(console.AttrAt(27, 25), 0x1F);
}

TEST(WindowStackTest, MakeAttrAndAreaAttributes) {
  // The background goes into the high digit and the foreground into the low one. Background 12
  // loses its top bit and becomes 4; foreground 20 is 16 + 4, and the 16 turns into the top bit,
  // 0x80.
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(MakeAttr(14, 12), 0x4E);  // background keeps three bits
  EXPECT_EQ(MakeAttr(16 + 4, 0), 0x84);
  HeadlessConsole console;
  WriteAt(5, 79, "abc", 0x1F);  // consecutive cells: on into the next row
  EXPECT_EQ(console.TextAt(79, 5, 2), "ab");
  EXPECT_EQ(console.CharAt(1, 6), 'c');
  // Recolours one row of two cells and must leave their characters alone.
  SetAreaAttr(5, 79, 1, 2, 0x70);
  EXPECT_EQ(console.CharAt(79, 5), 'a');
  EXPECT_EQ(console.AttrAt(80, 5), 0x70);
}

TEST(WindowStackTest, AdapterFollowsTheColoursAndCursorShapeTheMode) {
  struct Case {
    int colours, adapter, showFirst, showLast;
  };
  const Case cases[] = {{0, 0, 11, 12}, {8, 1, 6, 7}, {16, 2, 6, 7}, {256, 4, 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    HeadlessConsole console(c.colours);
    EXPECT_EQ(DetectAdapter(), c.adapter);
    HideCursor();
    EXPECT_FALSE(CursorVisible());
    ShowCursor();
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(console.State().CursorFirst, c.showFirst);
    EXPECT_EQ(console.State().CursorLast, c.showLast);
  }
}

// The toolkit's state belongs to its console: windows left open and a delay
// set on one console are not met by the next, so no test inherits another's.
TEST(WindowStackTest, EachConsoleKeepsItsOwnWindowsAndDelay) {
  HeadlessConsole first;
  OpenWindow(9, 27, 7, 24, 0x1F, 0x1F, 1, 0, 0, 0);
  SetExplodeDelay(3500);
  HeadlessConsole second;
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_EQ(second.State().ExplodeDelay, 500);
  OpenWindow(1, 1, 25, 80, 0x1F, 0x1E, 2, 0, 0, 1);
  EXPECT_EQ(second.ExplodeSteps(), std::vector<int>(13, 500));
  EXPECT_EQ(first.State().WindowStack.Levels.size(), 2U);  // its menu window, and nothing of the second's
  EXPECT_EQ(first.State().ExplodeDelay, 3500);
}
