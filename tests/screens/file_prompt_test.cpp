#include "screens/file_prompt.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"

namespace {

// A screen under the command, as the main menu leaves it.
void DrawSomethingBeneath() { FillArea(1, 1, 25, 80, '.', 0x13); }

// The 16 cells from column 33 of the notice's row as they stood at its pause or key wait.
std::string NoticeText(HeadlessConsole& console) {
  std::string text;
  for (int col = 33; col <= 48; ++col) text += static_cast<char>(console.Device().PresentedAtPause.At(col - 1, 11).Ch);
  return text;
}

// height rows of width cells from screen column x, row y (1-based) as they
// stood at the last pause or key wait, as a terminal shows them.
std::vector<std::string> RowsAtPause(HeadlessConsole& console, int x, int y, int width, int height) {
  std::vector<std::string> rows(static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      rows[static_cast<std::size_t>(r)] += Cp437ToUtf8(console.Device().PresentedAtPause.At(x - 1 + c, y - 1 + r).Ch);
  return rows;
}

std::string Repeated(std::string_view glyph, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += glyph;
  return text;
}

}  // namespace

TEST(FilePromptTest, PromptWindowCells) {
  HeadlessConsole console;
  console.ScriptKeys({'a'});
  EXPECT_THROW(PromptFileName("NONAME", NameFor::Reading), OutOfScriptedKeys);  // stop at the second key wait
  // The screen as it was at that wait: one letter typed.
  const Grid& shown = console.Device().Presented;
  auto text = [&](int col, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(shown.At(col - 1 + i, row - 1).Ch);
    return s;
  };
  EXPECT_EQ(text(34, 11, 15), "Enter File Name");
  EXPECT_EQ(shown.At(32, 10).Ch, 205);  // the frame goes on after the title
  EXPECT_EQ(text(33, 12, 17), "  a       .KV    ");
  EXPECT_EQ(shown.At(33, 11).A, 0x4F);  // white on red interior
  EXPECT_EQ(shown.At(34, 11).A, 0x70);  // the field, black on light grey, columns 35-46
  EXPECT_EQ(shown.At(45, 11).A, 0x70);
  EXPECT_EQ(shown.At(46, 11).A, 0x4F);
  EXPECT_EQ(shown.At(50, 11).Ch, 176);  // shadow
  EXPECT_EQ(shown.At(33, 13).A, 0x70);
  EXPECT_TRUE(console.Device().PresentedCursor.Visible);
  EXPECT_EQ(console.Device().PresentedCursor.X, 35);  // 0-based: column 36, after the a
}

TEST(FilePromptTest, PromptEndsAndFallsBackToTheDefault) {
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    const char* want;
  };
  const Case cases[] = {
      {"Enter on the empty prompt", {Key::Enter}, "NONAME"},
      {"the eighth character ends it", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFGH"},
      {"Esc after AB", {'A', 'B', Key::Esc}, "AB"},
      {"PgDn ends it too", {'x', Key::PgDn}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    EXPECT_EQ(PromptFileName("NONAME", NameFor::Reading), c.want);
    EXPECT_TRUE(console.KeysLeft().empty());
    EXPECT_EQ(OpenWindowCount(), 1);  // the prompt stays open for its caller
  }
}

// A name that can never be saved keeps the prompt open for saving, its text
// there to correct; for reading every name is taken, and one without a file
// is told as missing.
TEST(FilePromptTest, PromptForSavingKeepsANameThatCannotBeSaved) {
  struct Case {
    NameFor use;
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {NameFor::Saving, "a b/c", false}, {NameFor::Saving, "/", false},  {NameFor::Saving, "-x", false},
      {NameFor::Saving, ".x", false},    {NameFor::Saving, ".", false},  {NameFor::Saving, "..", false},
      {NameFor::Saving, "a.b", true},    {NameFor::Saving, "x-", true},  {NameFor::Saving, "a b", true},
      {NameFor::Reading, "a b/c", true}, {NameFor::Reading, "-x", true}, {NameFor::Reading, "..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.use == NameFor::Saving ? "saving " : "reading ") << c.name);
    HeadlessConsole console;
    console.ScriptText(c.name);
    console.ScriptKeys({Key::Enter});
    if (c.taken) {
      EXPECT_EQ(PromptFileName("Noname", c.use), c.name);
      continue;
    }
    EXPECT_THROW(PromptFileName("Noname", c.use), OutOfScriptedKeys);  // still editing
    std::string field;
    for (int col = 35; col <= 42; ++col) field += static_cast<char>(console.Device().Presented.At(col - 1, 11).Ch);
    EXPECT_EQ(field, (c.name + std::string(8, ' ')).substr(0, 8));
    EXPECT_TRUE(console.Device().PresentedCursor.Visible);
    EXPECT_EQ(console.Device().PresentedCursor.Y, 11);
  }
}

TEST(FilePromptTest, CorrectedNameIsTakenByThePromptForSaving) {
  HeadlessConsole console;
  console.ScriptText("-acme");
  console.ScriptKeys({Key::Enter, Key::Home, Key::Del, Key::Enter});
  EXPECT_EQ(PromptFileName("Noname", NameFor::Saving), "acme");
  EXPECT_TRUE(console.KeysLeft().empty());
}

// A notice that ends on a key: the key ends it at once and is read whole,
// an extended one included, and keys after it stay; without a key it stays
// the full 3.5 s. Either way the screen beneath comes back.
TEST(FilePromptTest, NoticeEndingOnAKeyTakesExactlyOneKeyPress) {
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    std::vector<int> pauses;
    std::size_t keysLeft;
  };
  const Case cases[] = {
      {"no key: the whole time", {}, {3500}, 0},
      {"a letter", {'x', 'y'}, {}, 1},
      {"an extended key, both its codes", {Key::Up, 'y'}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    DrawSomethingBeneath();
    const Grid before = console.Snapshot();
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    ShowTimedNotice(" Not A Number ", NoticeEnd::OnKey);
    EXPECT_EQ(console.Pauses(), c.pauses);
    EXPECT_EQ(console.KeysLeft().size(), c.keysLeft);
    EXPECT_FALSE(console.State().PendingScan.has_value());
    EXPECT_EQ(NoticeText(console), " Not A Number   ");
    EXPECT_EQ(console.Device().PresentedAtPause.At(31, 10).A, 0x4E);  // yellow frame on red, as File Not Found
    EXPECT_EQ(console.Snapshot(), before);
  }
}

// A notice longer than the prompt's window (a field's name in it) widens it
// about the same middle, framed and shadowed alike; one longer than the
// screen holds with its shadow is cut there. The short ones stand as ever.
TEST(FilePromptTest, LongNoticeWidensTheWindowAboutTheSameMiddle) {
  struct Case {
    std::string text;
    int col, width;  // of the window's frame
    std::string shown;
  };
  const Case cases[] = {
      {" File Not Found ", 32, 19, " File Not Found  "},
      {" Not A Number: Dividend ", 28, 26, " Not A Number: Dividend "},
      {" Not A Number: Income Before Interest & Taxes ", 17, 48, " Not A Number: Income Before Interest & Taxes "},
      {std::string(80, 'x'), 3, 76, std::string(74, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessConsole console;
    DrawSomethingBeneath();
    const Grid before = console.Snapshot();
    ShowTimedNotice(c.text);
    const int inside = c.width - 2;
    EXPECT_EQ(RowsAtPause(console, c.col - 1, 11, c.width + 3, 4),
              (std::vector<std::string>{".╔" + Repeated("═", inside) + "╗..", ".║" + c.shown + "║░░",
                                        ".╚" + Repeated("═", inside) + "╝░░", "..." + Repeated("░", c.width)}));
    EXPECT_EQ(console.Device().PresentedAtPause.At(c.col, 11).A, 0x4F);  // the text white on red
    EXPECT_EQ(console.Snapshot(), before);
  }
}

// The problem the record layer names and what the command was doing choose
// the words; a failed save is never told as a missing or damaged file.
TEST(FilePromptTest, FileProblemIsToldByTheNoticeOfWhatFailed) {
  struct Case {
    NameFor use;
    Failure kind;
    const char* notice;
  };
  const Case cases[] = {
      {NameFor::Reading, Failure::NotFound, " File Not Found "},
      {NameFor::Reading, Failure::BadData, " Bad Data File  "},
      {NameFor::Reading, Failure::Refused, " File Not Found "},
      {NameFor::Saving, Failure::NotSaved, " File Not Saved "},
      {NameFor::Saving, Failure::BadData, " File Not Saved "},
      {NameFor::Saving, Failure::Refused, " File Not Saved "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.use == NameFor::Saving ? "saving " : "reading ") << int(c.kind));
    HeadlessConsole console;
    DrawSomethingBeneath();
    const Grid before = console.Snapshot();
    console.ScriptKeys({Key::Down});  // typed during the pause: kept for whoever reads next
    ShowFileProblem({c.kind, "ACME.KV", "what went wrong", 5}, c.use);
    EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
    EXPECT_EQ(NoticeText(console), c.notice);
    EXPECT_EQ(console.KeysLeft().size(), 1U);
    EXPECT_EQ(console.Snapshot(), before);
  }
}
