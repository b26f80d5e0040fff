/*
 * Feeds scripted keys to a one-line field editor on a headless console and checks the returned
 * text, the resulting field number, the cursor and the cell colours. EditField gets no console
 * argument: it works on shared console state, which free functions such as TextAttr and
 * GetCursorPos read back. A HeadlessConsole must therefore exist before the call, and each case
 * builds a new one so that nothing carries over.
 */
#include "screens/field_editor.h"

#include <gtest/gtest.h>

#include "screen/console.h"
#include "support/headless_console.h"

namespace {

// Positions count from 1, so the field covers columns 20 to 27 and column 28 is the first cell
// outside it.
constexpr int FieldX = 20, FieldY = 5, Width = 8;
constexpr std::int16_t StartField = 5;
constexpr int Hidden = 0;

}  // namespace

TEST(FieldEditorTest, KeySequences) {
  struct Case {
    const char* name;
    const char* initial;
    std::vector<KeyPress> keys;
    const char* text;
    int field;
    bool escape;
    int cursorCell;  // 1-based cell of the field the cursor stands on at the end, or Hidden
  };
  // Editing starts just behind the initial text, or on the last cell if the text fills the field.
  // With "AB" the cursor is on cell 3, three Rights take it to 6, and X becomes the third
  // character of the text while the cursor moves to 7. Typing or Right on the last cell, or End in
  // a full field, ends the edit with the field number still 5 and the cursor hidden.
  const Case cases[] = {
      {"typing to the width ends the field",
       "",
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
       "abcdefgh",
       5,
       false,
       Hidden},
      {"Right past the text then a character",
       "AB",
       {Key::Right, Key::Right, Key::Right, 'X', Key::Enter},
       "ABX",
       6,
       false,
       7},
      {"insert on the last cell of a full field", "abcdefgh", {'Z'}, "abcdefgZ", 5, false, Hidden},
      {"overwrite on the last cell of a full field", "abcdefgh", {Key::Ins, 'Z'}, "abcdefgZ", 5, false, Hidden},
      {"insert into a full field pushes the last out",
       "abcdefgh",
       {Key::Home, 'Z', Key::Enter},
       "Zabcdefg",
       6,
       false,
       2},
      {"overwrite in the middle", "abc", {Key::Home, Key::Ins, 'X', Key::Enter}, "Xbc", 6, false, 2},
      {"End on a full field ends it", "abcdefgh", {Key::Home, Key::End}, "abcdefgh", 5, false, Hidden},
      {"Right on the last cell ends it",
       "ab",
       {Key::End, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right},
       "ab",
       5,
       false,
       Hidden},
      {"Backspace and Left on the first cell do nothing",
       "abc",
       {Key::Home, Key::Backspace, Key::Left, Key::Enter},
       "abc",
       6,
       false,
       1},
      {"Backspace beyond the text moves left only",
       "ab",
       {Key::Right, Key::Right, Key::Backspace, Key::Backspace, Key::Backspace, Key::Enter},
       "a",
       6,
       false,
       2},
      {"Del beyond the text deletes nothing", "ab", {Key::Del, Key::Enter}, "ab", 6, false, 3},
      {"Del under the cursor", "abc", {Key::Home, Key::Del, Key::Enter}, "bc", 6, false, 1},
      {"Ctrl+Del empties the field", "abc", {Key::CtrlDel, Key::Enter}, "", 6, false, 1},
      {"Esc keeps what was typed", "ab", {'c', Key::Esc}, "abc", 5, true, 4},
      {"Up", "", {Key::Up}, "", 4, false, 1},
      {"Down", "", {Key::Down}, "", 6, false, 1},
      {"PgUp goes to 0", "", {Key::PgUp}, "", 0, false, 1},
      {"PgDn goes past the base", "x", {Key::PgDn}, "x", 4, false, 2},
      {"ignored codes",
       "",
       {1, 31, 127, 128, 200, 255, Ext(Scan::F1), Ext(115), Key::F7, 'k', Key::Enter},
       "k",
       6,
       false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    FieldNavigation navigation{.CurrentField = StartField};
    EXPECT_EQ(EditField(navigation, 3, FieldX, FieldY, Width, 14, 1, c.initial), c.text);
    EXPECT_EQ(navigation.CurrentField, c.field);
    EXPECT_EQ(navigation.EscapeSeen, c.escape);
    // The sequence must be used up exactly: a key left over means the edit ended too early.
    EXPECT_TRUE(console.KeysLeft().empty());
    if (c.cursorCell == Hidden) {
      EXPECT_FALSE(CursorVisible());
    } else {
      EXPECT_TRUE(CursorVisible());
      EXPECT_EQ(GetCursorPos().X, FieldX + c.cursorCell - 1);
    }
    // The field stays on the screen in its colours; the console is back to 7 on 0.
    EXPECT_EQ(console.TextAt(FieldX, FieldY, Width), (std::string(c.text) + "        ").substr(0, Width));
    // Foreground 14 on background 1 gives 0x1E, which must reach the field's last cell and stop
    // there.
    EXPECT_EQ(console.AttrAt(FieldX + Width - 1, FieldY), 0x1E);
    EXPECT_EQ(console.AttrAt(FieldX + Width, FieldY), 0x07);
    EXPECT_EQ(TextAttr(), 0x07);
  }
}

TEST(FieldEditorTest, CursorShapeFollowsTheDisplay) {
  struct Case {
    int colours, first, last;
  };
  for (const Case& c : {Case{16, 6, 7}, Case{0, 12, 13}}) {
    SCOPED_TRACE(c.colours);
    HeadlessConsole console(c.colours);
    console.ScriptKeys({Key::Enter});
    FieldNavigation navigation;
    (void)EditField(navigation, 3, FieldX, FieldY, Width, 14, 1, "");
    EXPECT_EQ(console.State().CursorFirst, c.first);
    EXPECT_EQ(console.State().CursorLast, c.last);
    EXPECT_TRUE(console.Device().PresentedCursor.Visible);
    // The device counts columns from 0, so column 20 is presented as 19.
    EXPECT_EQ(console.Device().PresentedCursor.X, FieldX - 1);
  }
}

TEST(FieldEditorTest, WriteFieldPadsAndNeverCuts) {
  HeadlessConsole console;
  // The text is exactly 12 characters long, so the thirteenth cell read below is the blank next to
  // the field.
  WriteField(3, 1, 12, 0, 15, "        .KV ");
  EXPECT_EQ(console.TextAt(3, 1, 13), "        .KV  ");
  EXPECT_EQ(console.AttrAt(3, 1), 0x70);  // background 15 keeps its low three bits
  EXPECT_EQ(TextAttr(), 0x70);            // the colours stay set
  // The width is only a minimum: all six characters are written although the field is 3 wide.
  WriteField(1, 2, 3, 15, 0, "abcdef");
  EXPECT_EQ(console.TextAt(1, 2, 6), "abcdef");
  WriteField(1, 3, 5, 15, 0, "ab");
  EXPECT_EQ(console.TextAt(1, 3, 6), "ab    ");
  EXPECT_EQ(console.AttrAt(5, 3), 0x0F);
}
