/*
 * Runs RetrieveFile from the name prompt onwards against a scripted console and data files made
 * for each test. The files, any starting company and the keys must be in place before the call,
 * because it takes its input from the script as it goes. Afterwards the tests compare the company
 * left in ScreenState, the grid last presented and, where something was drawn beneath, the
 * restored screen.
 */
#include "screens/retrieve_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "record/company_file.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

// The stream is a temporary, so the file is closed by the end of the statement. A count of 0 still
// creates it, empty.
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

TEST(RetrieveFileTest, StoredFileIsReportedInAnyLetterCase) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  ASSERT_EQ(SaveCompanyFile("acme", WorkedRecord()).Error.Kind, Failure::None);
  DrawSomethingBeneath();
  // Taken after the background is drawn, so the comparison at the end fails if a covered cell does
  // not come back.
  const Grid before = console.Snapshot();
  console.ScriptText("Acme");
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile(state);
  EXPECT_EQ(state.CurrentCompany, WorkedRecord());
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
  ScreenState state;
  ASSERT_EQ(SaveCompanyFile("Noname", Saved("Default")).Error.Kind, Failure::None);  // as Enter Data saves it
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile(state);
  EXPECT_EQ(state.CurrentCompany.CompanyName.View(), "Default");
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
    ScreenState state;
    // Zero bytes here means no file; a file that exists but is empty gives no notice and has its
    // own test below.
    if (c.bytes != 0) WriteBytes("GONE.KV", c.bytes);
    state.CurrentCompany = Saved("Before");
    DrawSomethingBeneath();
    const Grid before = console.Snapshot();
    console.ScriptText("gone");
    console.ScriptKeys({Key::Enter, Key::Down, 'q'});  // typed during the pause: kept for the menu
    RetrieveFile(state);
    EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
    const Grid& shown = console.Device().Presented;  // as it stood during the pause
    std::string text;
    // Columns count from 1 here and At counts from 0: column 33 is read at x 32, and 33 to 48
    // gives the notice's 16 cells.
    for (int col = 33; col <= 48; ++col) text += static_cast<char>(shown.At(col - 1, 11).Ch);
    EXPECT_EQ(text, c.notice);
    EXPECT_EQ(shown.At(32, 11).A, 0x4F);
    EXPECT_EQ(shown.At(31, 10).A, 0x4E);  // yellow frame
    EXPECT_FALSE(console.Device().PresentedCursor.Visible);
    EXPECT_EQ(console.Snapshot(), before);
    EXPECT_EQ(state.CurrentCompany.CompanyName.View(), "Before");
    // Of the three scripted keys only Enter is used up.
    EXPECT_EQ(console.KeysLeft().size(), 2U);
  }
}

TEST(RetrieveFileTest, EmptyFileShowsThePreviousCompany) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  WriteBytes("EMPTY.KV", 0);
  state.CurrentCompany = Saved("Previous");
  console.ScriptText("empty");
  console.ScriptKeys({Key::Enter, Key::F7});
  RetrieveFile(state);
  EXPECT_EQ(state.CurrentCompany.CompanyName.View(), "Previous");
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
  ScreenState state;
  // Saved out of date order: in the order of saving, 12/31/22 would be period 3, not 12/31/23.
  for (const char* date : {"12/31/21", "12/31/23", "12/31/22"}) {
    CompanyRecord period = WorkedRecord();
    period.DataDate = date;
    ASSERT_EQ(SaveCompanyFile("acme", period).Error.Kind, Failure::None);
  }
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter});
  // Without an F7 the report asks for a key past the end of the script, and the throw ends the
  // call with the report still the grid last presented. Windows left open are closed before the
  // second run.
  EXPECT_THROW(RetrieveFile(state), OutOfScriptedKeys);
  // Reads the presented grid anew at each call, so it serves both runs.
  const auto frameAndDate = [&] {
    const Grid& g = console.Device().Presented;
    std::string frame, date;
    for (int x = 22; x < 59; ++x) frame += char(g.At(x, 24).Ch);
    for (int x = 60; x < 68; ++x) date += char(g.At(x, 3).Ch);
    return frame + "|" + date;
  };
  EXPECT_EQ(frameAndDate(), " PgUp/PgDn: period 3 of 3   T: trend |12/31/23");
  CompanyRecord current = WorkedRecord();
  current.DataDate = "12/31/23";
  EXPECT_EQ(state.CurrentCompany, current);

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter, Key::PgUp});
  EXPECT_THROW(RetrieveFile(state), OutOfScriptedKeys);
  EXPECT_EQ(frameAndDate(), " PgUp/PgDn: period 2 of 3   T: trend |12/31/22");
  EXPECT_EQ(state.CurrentCompany, current);
}
