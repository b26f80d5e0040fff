#include "screens/retrieve_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "record/company_file.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/file_prompt.h"
#include "screens/report_screen.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

void WriteBytes(const std::string& name, std::size_t count, char fill = 'x') {
  std::ofstream(name, std::ios::binary) << std::string(count, fill);
}

// A screen under the command, as the main menu leaves it.
void DrawSomethingBeneath() { FillArea(1, 1, 25, 80, '.', 0x13); }

CompanyRecord Saved(const char* name) {
  CompanyRecord r;
  r.CompanyName = name;
  r.StockPrice = 7;
  return r;
}

}  // namespace

TEST(RetrieveFileTest, PromptWindowCells) {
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

TEST(RetrieveFileTest, PromptEndsAndFallsBackToTheDefault) {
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
TEST(RetrieveFileTest, PromptForSavingKeepsANameThatCannotBeSaved) {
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

TEST(RetrieveFileTest, CorrectedNameIsTakenByThePromptForSaving) {
  HeadlessConsole console;
  console.ScriptText("-acme");
  console.ScriptKeys({Key::Enter, Key::Home, Key::Del, Key::Enter});
  EXPECT_EQ(PromptFileName("Noname", NameFor::Saving), "acme");
  EXPECT_TRUE(console.KeysLeft().empty());
}

// A notice that ends on a key: the key ends it at once and is read whole,
// an extended one included, and keys after it stay; without a key it stays
// the full 3.5 s. Either way the screen beneath comes back.
TEST(RetrieveFileTest, NoticeEndingOnAKeyTakesExactlyOneKeyPress) {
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
    std::string text;
    for (int col = 33; col <= 48; ++col)
      text += static_cast<char>(console.Device().PresentedAtPause.At(col - 1, 11).Ch);
    EXPECT_EQ(text, " Not A Number   ");
    EXPECT_EQ(console.Device().PresentedAtPause.At(31, 10).A, 0x4E);  // yellow frame on red, as File Not Found
    EXPECT_EQ(console.Snapshot(), before);
  }
}

TEST(RetrieveFileTest, StoredFileIsReportedInAnyLetterCase) {
  TempDir dir;
  HeadlessConsole console;
  CurrentCompany = WorkedRecord();
  ASSERT_EQ(SaveCompanyFile("acme", CurrentCompany).Error.Kind, Failure::None);
  CurrentCompany = CompanyRecord{};
  DrawSomethingBeneath();
  const Grid before = console.Snapshot();
  console.ScriptText("Acme");
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile();
  EXPECT_EQ(CurrentCompany, WorkedRecord());
  // The report was on screen at the F7 wait.
  const Grid& shown = console.Device().Presented;
  EXPECT_EQ(shown.At(70, 7).Ch, '2');  // Price to Earnings 20.00 at console column 70, row 7
  EXPECT_EQ(shown.At(71, 7).Ch, '0');
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST(RetrieveFileTest, EmptyPromptOpensTheDefaultName) {
  TempDir dir;
  HeadlessConsole console;
  CurrentCompany = Saved("Default");
  ASSERT_EQ(SaveCompanyFile("Noname", CurrentCompany).Error.Kind, Failure::None);  // as Enter Data saves it
  CurrentCompany = CompanyRecord{};
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile();
  EXPECT_EQ(CurrentCompany.CompanyName.View(), "Default");
}

TEST(RetrieveFileTest, MissingOrDamagedFileShowsANoticeForThreeAndAHalfSeconds) {
  struct Case {
    const char* name;
    std::size_t bytes;   // 0: no file at all
    const char* notice;  // the 16 cells from column 33
  };
  const Case cases[] = {{"missing", 0, " File Not Found "}, {"damaged", 140, " Bad Data File  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HeadlessConsole console;
    if (c.bytes != 0) WriteBytes("GONE.KV", c.bytes);
    CurrentCompany = Saved("Before");
    DrawSomethingBeneath();
    const Grid before = console.Snapshot();
    console.ScriptText("gone");
    console.ScriptKeys({Key::Enter, Key::Down, 'q'});  // typed during the pause: kept for the menu
    RetrieveFile();
    EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
    const Grid& shown = console.Device().Presented;  // as it stood during the pause
    std::string text;
    for (int col = 33; col <= 48; ++col) text += static_cast<char>(shown.At(col - 1, 11).Ch);
    EXPECT_EQ(text, c.notice);
    EXPECT_EQ(shown.At(32, 11).A, 0x4F);
    EXPECT_EQ(shown.At(31, 10).A, 0x4E);  // yellow frame
    EXPECT_FALSE(console.Device().PresentedCursor.Visible);
    EXPECT_EQ(console.Snapshot(), before);
    EXPECT_EQ(CurrentCompany.CompanyName.View(), "Before");
    EXPECT_EQ(console.KeysLeft().size(), 2U);
  }
}

TEST(RetrieveFileTest, EmptyFileShowsThePreviousCompany) {
  TempDir dir;
  HeadlessConsole console;
  WriteBytes("EMPTY.KV", 0);
  CurrentCompany = Saved("Previous");
  console.ScriptText("empty");
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile();
  EXPECT_EQ(CurrentCompany.CompanyName.View(), "Previous");
  EXPECT_TRUE(console.Pauses().empty());
  std::string name;
  for (int col = 3; col <= 10; ++col) name += static_cast<char>(console.Device().Presented.At(col - 1, 3).Ch);
  EXPECT_EQ(name, "Previous");
}

// A file of three periods: its report starts at the current one, the last,
// and steps back; CurrentCompany stays the current period.
TEST(RetrieveFileTest, FileOfSeveralPeriodsIsReportedFromItsCurrentOne) {
  TempDir dir;
  HeadlessConsole console;
  for (const char* date : {"12/31/21", "12/31/23", "12/31/22"}) {
    CurrentCompany = WorkedRecord();
    CurrentCompany.DataDate = date;
    ASSERT_EQ(SaveCompanyFile("acme", CurrentCompany).Error.Kind, Failure::None);
  }
  CurrentCompany = CompanyRecord{};
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter});
  EXPECT_THROW(RetrieveFile(), OutOfScriptedKeys);
  const auto frameAndDate = [&] {
    const Grid& g = console.Device().Presented;
    std::string frame, date;
    for (int x = 27; x < 53; ++x) frame += char(g.At(x, 24).Ch);
    for (int x = 60; x < 68; ++x) date += char(g.At(x, 3).Ch);
    return frame + "|" + date;
  };
  EXPECT_EQ(frameAndDate(), " PgUp/PgDn: period 3 of 3 |12/31/23");
  CompanyRecord current = WorkedRecord();
  current.DataDate = "12/31/23";
  EXPECT_EQ(CurrentCompany, current);

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter, Key::PgUp});
  EXPECT_THROW(RetrieveFile(), OutOfScriptedKeys);
  EXPECT_EQ(frameAndDate(), " PgUp/PgDn: period 2 of 3 |12/31/22");
  EXPECT_EQ(CurrentCompany, current);
}
