#include "screens/enter_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/file_ops.h"
#include "record/company_file.h"
#include "record/real6.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "session_keys.h"
#include "support/failing_file_ops.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Store(const std::string& baseName, const CompanyRecord& record) {
  ASSERT_EQ(SaveCompanyFile(baseName, record).Error.Kind, Failure::None);
}

void Script(HeadlessConsole& console, const std::vector<KeyPress>& keys) {
  for (KeyPress k : keys) console.Device().Keys.push_back(k);
}

// The prompt, both screens filled and confirmed; the caller adds what follows.
void ScriptSession(HeadlessConsole& console, const std::string& name, const std::vector<std::string>& one,
                   const std::vector<std::string>& two) {
  console.ScriptText(name);
  console.ScriptKeys({Key::Enter});
  Script(console, FillScreen(one));
  Script(console, FillScreen(two));
}

// Runs Enter Data until its next key wait finds no key, and returns the screen shown there.
Grid ScreenAtNextWait(HeadlessConsole& console, ScreenState& state) {
  EXPECT_THROW(EnterData(state), OutOfScriptedKeys);
  return console.Device().Presented;
}

std::string Text(const Grid& g, int col, int row, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(g.At(col - 1 + i, row - 1).Ch);
  return s;
}

// Whether row of the screen as it stood at the last pause holds text: a
// notice, wherever its window's width put it.
bool ShownAtPause(HeadlessConsole& console, int row, const std::string& text) {
  return Text(console.Device().PresentedAtPause, 1, row, 80).find(text) != std::string::npos;
}

}  // namespace

TEST(EnterDataTest, ScreenOneLabelsFieldsAndColours) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});
  const Grid shown = ScreenAtNextWait(console, state);  // editing field 1
  EXPECT_EQ(Text(shown, 16, 2, 39), "Kestrova Version 2.50A Input Screen One");
  const struct {
    const char* label;
    int row, width;
  } fields[] = {{"Name of Company", 3, 25}, {"Ticker Symbol ", 5, 5}, {"Data Date", 7, 10},
                {"Stock Price", 9, 8},      {"Dividend", 11, 8},      {"Shares Outstanding", 13, 20},
                {"Gross Income", 15, 20},   {"Net Income", 17, 20},   {"Total Assets", 19, 20},
                {"Current Assets", 21, 20}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.label);
    const int row = f.row + 1, col = 21;  // screen cells of the console window's (20, row)
    EXPECT_EQ(Text(shown, 2, row, static_cast<int>(std::string(f.label).size())), f.label);
    EXPECT_EQ(shown.At(1, row - 1).A, 0x0F);
    EXPECT_EQ(Text(shown, col, row, f.width), std::string(static_cast<std::size_t>(f.width), ' '));
    const Attr field = f.row == 3 ? 0x1E : 0x10;  // the field being edited is yellow on blue
    EXPECT_EQ(shown.At(col - 1, row - 1).A, field);
    EXPECT_EQ(shown.At(col - 1 + f.width - 1, row - 1).A, field);
    EXPECT_EQ(shown.At(col - 1 + f.width, row - 1).A, 0x0F);
  }
  EXPECT_TRUE(console.Device().PresentedCursor.Visible);
  EXPECT_EQ(console.Device().PresentedCursor.X, 20);
  EXPECT_EQ(console.Device().PresentedCursor.Y, 3);
}

TEST(EnterDataTest, WorkedExampleIsStoredAndReported) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  ScriptSession(console, "acme", WorkedScreenOne, WorkedScreenTwo);
  console.ScriptKeys({Key::F7});
  const Grid before = console.Snapshot();
  EnterData(state);
  EXPECT_TRUE(console.KeysLeft().empty());
  EXPECT_EQ(state.CurrentCompany, WorkedRecord());
  const auto bytes = FileBytes("ACME.KV");
  ASSERT_EQ(bytes.size(), 137U);
  const RecordBytes want = EncodeRecord(WorkedRecord());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want.begin()));
  // By hand: the name's length byte, and 50.0 at the stock price's offset.
  EXPECT_EQ(bytes[0], 12);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 41, bytes.begin() + 47),
            (std::vector<std::uint8_t>{0x86, 0, 0, 0, 0, 0x48}));
  const Grid& report = console.Device().Presented;
  EXPECT_EQ(Text(report, 71, 22, 6), "150.00");  // debt to equity
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST(EnterDataTest, EmptyFieldsStoreZerosAndThePresetOne) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});  // the default name Noname
  for (int i = 0; i < 10; ++i) console.ScriptKeys({Key::Enter});
  console.ScriptKeys({'Y'});
  for (int i = 0; i < 9; ++i) console.ScriptKeys({Key::Enter});
  console.ScriptKeys({'y', Key::F7});
  EnterData(state);
  CompanyRecord want;
  want.PreferredStockObligation = 1;
  EXPECT_EQ(state.CurrentCompany, want);
  EXPECT_EQ(FileBytes("NONAME.KV").size(), 137U);
}

TEST(EnterDataTest, AnswerOtherThanYesRestartsTheScreenKeepingTheTexts) {
  const KeyPress answers[] = {'n', 'N', 'x', Key::Down, Key::Enter};
  for (KeyPress answer : answers) {
    SCOPED_TRACE(answer.Code + 1000 * answer.Scan);
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    console.ScriptKeys({Key::Enter});
    Script(console, FillScreen(WorkedScreenOne, answer));
    const Grid shown = ScreenAtNextWait(console, state);  // field 1 again
    EXPECT_EQ(Text(shown, 2, 24, 25), "Is Everything OK ? (y/n) ");
    EXPECT_EQ(shown.At(1, 23).A, 0x07);
    EXPECT_EQ(Text(shown, 21, 4, 12), "Acme Widgets");  // kept, nothing inserted
    EXPECT_EQ(Text(shown, 21, 6, 5), "ACME ");
    EXPECT_EQ(console.Device().PresentedCursor.Y, 3);  // on field 1
    EXPECT_EQ(state.InputTexts[1].View(), "ACME");
  }
}

TEST(EnterDataTest, NavigationKeysMoveBetweenFields) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  // PgDn from field 9 lands on field 4, Up from field 1 stays on field 1, PgUp goes to field 1.
  console.ScriptKeys({Key::Enter, Key::PgDn, '5', Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::PgDn, '0',
                      Key::PgUp, Key::Up, 'N'});
  const Grid shown = ScreenAtNextWait(console, state);
  EXPECT_EQ(Text(shown, 21, 10, 8), "50      ");  // Stock Price got the 5, and the 0 after PgDn from field 9
  EXPECT_EQ(Text(shown, 21, 4, 2), "N ");
  EXPECT_EQ(console.Device().PresentedCursor.Y, 3);
  EXPECT_EQ(console.Device().PresentedCursor.X, 21);
}

TEST(EnterDataTest, FullFieldIsEditedAgainWithTheCursorOnItsLastCharacter) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter, Key::Enter});  // the prompt, then an empty name
  console.ScriptText("ABCDE");                   // fills the ticker field
  const Grid shown = ScreenAtNextWait(console, state);
  EXPECT_EQ(Text(shown, 21, 6, 5), "ABCDE");
  EXPECT_EQ(console.Device().PresentedCursor.Y, 5);
  EXPECT_EQ(console.Device().PresentedCursor.X, 24);  // screen column 25: the fifth cell
  EXPECT_EQ(state.Navigation.CurrentField, 2);
}

TEST(EnterDataTest, ScreenTwoLabelsAndThePreset) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});
  Script(console, FillScreen(WorkedScreenOne));
  console.ScriptKeys({Key::Esc});
  Grid shown = ScreenAtNextWait(console, state);
  EXPECT_EQ(Text(shown, 16, 2, 39), "Kestrova Version 2.50A Input Screen Two");
  EXPECT_EQ(Text(shown, 2, 20, 25), "Prefered Stock Obligation");
  EXPECT_EQ(Text(shown, 33, 20, 2), "1 ");
  EXPECT_EQ(shown.At(32, 19).A, 0x1E);  // its preset drawn yellow on blue
  EXPECT_EQ(shown.At(32, 17).A, 0x10);  // the others black on blue
  EXPECT_EQ(Text(shown, 2, 16, 30), "Income Before Interest & Taxes");
  EXPECT_EQ(Text(shown, 2, 24, 25), std::string(25, ' '));  // screen one's prompt is gone
}

TEST(EnterDataTest, EscOnScreenTwoStoresWithoutTheReport) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});
  Script(console, FillScreen(WorkedScreenOne));
  console.ScriptKeys({'6', Key::Esc, '0', Key::Enter});  // Esc ends the field only: it is edited again
  Script(console, FillScreen({"100", "160", "30", "40", "150", "50", "10", ""}));
  EnterData(state);  // no F7 scripted: a report would throw
  EXPECT_TRUE(console.KeysLeft().empty());
  EXPECT_EQ(state.CurrentCompany.CurrentLiabilities, 60);
  EXPECT_EQ(FileBytes("NONAME.KV").size(), 137U);
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST(EnterDataTest, SecondRunStartsFromEmptyFields) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  ScriptSession(console, "one", WorkedScreenOne, WorkedScreenTwo);
  console.ScriptKeys({Key::F7, Key::Enter});
  EnterData(state);
  const Grid shown = ScreenAtNextWait(console, state);
  EXPECT_EQ(Text(shown, 21, 4, 25), std::string(25, ' '));
  EXPECT_EQ(Text(shown, 21, 10, 8), std::string(8, ' '));
}

TEST(EnterDataTest, FailedSaveIsToldKeepsTheOldFileAndStillReports) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  CompanyRecord old;
  old.CompanyName = "Old";
  Store("ACME", old);
  const auto oldBytes = FileBytes("ACME.KV");
  FailingFileOps failing(FileStep::Rename);
  ScopedFileOps installed(failing);
  // The screens start from the old company: every field typed anew.
  std::vector<std::string> two = WorkedScreenTwo;
  two.back() = "1";
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter});
  Script(console, FillScreen(WorkedScreenOne, 'y', /*retyped=*/true));
  Script(console, FillScreen(two, 'y', /*retyped=*/true));
  console.ScriptKeys({Key::F7});
  EnterData(state);
  EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
  EXPECT_EQ(FileBytes("ACME.KV"), oldBytes);
  EXPECT_EQ(state.CurrentCompany, WorkedRecord());  // the report showed the typed company
  EXPECT_TRUE(console.KeysLeft().empty());
}

namespace {

// A stored company whose texts fill their fields and whose figures are hard
// to show: too many digits for the field, huge, tiny, negative, zero.
CompanyRecord HardToShow() {
  CompanyRecord r;
  r.CompanyName = "Consolidated Widgets Intl";  // 25 characters
  r.TickerSymbol = "CWXYZ";
  r.DataDate = "12/31/89";
  r.StockPrice = 123456789;  // nine digits for eight cells
  r.Dividend = -0.125;
  r.SharesOutstanding = RoundToReal6(1e-30);
  r.GrossIncome = RoundToReal6(123456789012e9);
  r.NetIncome = -25;
  r.TotalAssets = 0;
  r.CurrentAssets = RoundToReal6(0.1);
  r.CurrentLiabilities = Real6Max;
  r.StockholderEquity = -Real6Min;
  r.FixedAssets = RoundToReal6(12345678.9);
  r.PreferredStockObligation = 7;
  return r;
}

}  // namespace

TEST(EnterDataTest, StoredCompanyStartsBothScreensInTextsThatFitTheirFields) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  Store("BIG", HardToShow());
  console.ScriptText("big");
  console.ScriptKeys({Key::Enter});
  const Grid one = ScreenAtNextWait(console, state);  // editing field 1 of screen one
  console.Device().Keys.clear();
  console.ScriptText("big");
  console.ScriptKeys({Key::Enter});
  Script(console, FillScreen(std::vector<std::string>(10, "")));
  const Grid two = ScreenAtNextWait(console, state);  // editing field 1 of screen two
  struct Case {
    const Grid* screen;
    int col, row, width;
    const char* text;
  };
  const Case cases[] = {
      {&one, 21, 4, 25, "Consolidated Widgets Intl"},
      {&one, 21, 6, 5, "CWXYZ"},
      {&one, 21, 8, 10, "12/31/89  "},  // the stored text, in the field's ten cells
      {&one, 21, 10, 8, "1.235E+8"},
      {&one, 21, 12, 8, "-0.125  "},
      {&one, 21, 14, 20, "1E-30               "},
      {&one, 21, 16, 20, "1.23456789012E+20   "},
      {&one, 21, 18, 20, "-25                 "},
      {&one, 21, 20, 20, "0                   "},
      {&one, 21, 22, 20, "0.1                 "},
      {&two, 33, 4, 20, "1.701411834603E+38  "},
      {&two, 33, 6, 20, "-2.938735877056E-39 "},
      {&two, 33, 8, 20, "12345678.9          "},
      {&two, 33, 10, 20, "0                   "},
      {&two, 33, 20, 20, "7                   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(*c.screen, c.col, c.row, c.width), c.text);
  }
  // A field that holds a stored text is drawn yellow on blue so that the text
  // shows, as the preset one is; the field being edited is yellow anyway.
  EXPECT_EQ(one.At(21 - 1, 6 - 1).A, MakeAttr(14, 1));
  EXPECT_EQ(two.At(33 - 1, 20 - 1).A, MakeAttr(14, 1));
}

// Fields left as they were give back the stored figures exactly, the ones
// shown rounded included; a changed field takes its new value.
TEST(EnterDataTest, UntouchedFieldsKeepTheStoredFiguresAndAChangedOneTakesItsValue) {
  struct Case {
    const char* name;
    std::vector<std::string> one;  // typed over the stored text; "" leaves it
    std::size_t changedFigure;     // the figure that changes, or FigureCount
    double changedTo;
  };
  const Case cases[] = {
      {"nothing changed", std::vector<std::string>(10, ""), FigureCount, 0},
      {"the price retyped", {"", "", "", "99.5", "", "", "", "", "", ""}, 0, 99.5},
      {"the dividend retyped", {"", "", "", "", "3", "", "", "", "", ""}, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    const CompanyRecord stored = HardToShow();
    Store("BIG", stored);
    console.ScriptText("big");
    console.ScriptKeys({Key::Enter});
    std::vector<KeyPress> keys;
    for (const std::string& text : c.one) {
      if (text.empty())
        keys.push_back(Key::Enter);
      else
        AddField(keys, text, /*retyped=*/true);
    }
    keys.push_back('y');
    Script(console, keys);
    Script(console, FillScreen(std::vector<std::string>(9, "")));
    console.ScriptKeys({Key::F7});
    EnterData(state);
    EXPECT_TRUE(console.KeysLeft().empty());
    CompanyRecord want = stored;
    if (c.changedFigure < FigureCount) *Figures(want)[c.changedFigure] = c.changedTo;
    EXPECT_EQ(state.CurrentCompany, want);
    const Result<CompanyRecord> read = ReadCompanyFile(".", "BIG");
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(EncodeRecord(read.Value), EncodeRecord(want));  // byte for byte
  }
}

// A damaged file is told at the prompt as Retrieve File tells it, for the
// whole 3.5 s with keys kept for the fields; an empty one is no damage.
TEST(EnterDataTest, EmptyOrDamagedFileStartsFromEmptyFieldsAndDamageIsTold) {
  struct Case {
    std::size_t bytes;
    std::vector<int> pauses;
  };
  const Case cases[] = {{0, {}}, {140, {3500}}, {137 * 3 + 1, {3500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    std::ofstream("ODD.KV", std::ios::binary) << std::string(c.bytes, 'x');
    console.ScriptText("odd");
    console.ScriptKeys({Key::Enter});
    Script(console, FillScreen(std::vector<std::string>(10, "")));
    const Grid two = ScreenAtNextWait(console, state);
    EXPECT_EQ(console.Pauses(), c.pauses);
    if (!c.pauses.empty()) {
      EXPECT_EQ(Text(console.Device().PresentedAtPause, 33, 12, 16), " Bad Data File  ");
      // Its frame stands where the prompt's title did.
      EXPECT_EQ(Text(console.Device().PresentedAtPause, 34, 11, 15), std::string(15, '\xCD'));
    }
    EXPECT_EQ(state.InputTexts[0].View(), "");
    EXPECT_EQ(state.InputTexts[3].View(), "");
    EXPECT_EQ(Text(two, 33, 4, 20), std::string(20, ' '));
    EXPECT_EQ(Text(two, 33, 20, 2), "1 ");  // the preset
  }
}

// A save never replaces a damaged file: the company typed is told not saved,
// still reported, and the file keeps every byte it had.
TEST(EnterDataTest, SaveIntoADamagedFileIsRefusedAndTheFileKept) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  const std::string damaged = std::string(137, 'x') + "y";
  std::ofstream("ODD.KV", std::ios::binary) << damaged;
  ScriptSession(console, "odd", WorkedScreenOne, WorkedScreenTwo);
  console.ScriptKeys({Key::F7});
  EnterData(state);
  EXPECT_TRUE(console.KeysLeft().empty());
  EXPECT_EQ(console.Pauses(), (std::vector<int>{3500, 3500}));  // Bad Data File, then File Not Saved
  EXPECT_EQ(Text(console.Device().PresentedAtPause, 33, 12, 16), " File Not Saved ");
  EXPECT_EQ(FileBytes("ODD.KV"), std::vector<std::uint8_t>(damaged.begin(), damaged.end()));
  EXPECT_EQ(state.CurrentCompany, WorkedRecord());
  EXPECT_EQ(OpenWindowCount(), 0);
}

// A Data Date too long for the record's 8 characters that reads as a date of
// a four-digit year is stored as M/D/YY, as the import stores it; any text
// that fits is stored as typed.
TEST(EnterDataTest, DataDateOfAFourDigitYearIsStoredAsMonthDayAndTwoDigits) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"12/31/2019", "12/31/19"},
      {"6/30/2019", "6/30/19"},
      {"2019-12-31", "12/31/19"},
      {"1/1/2019", "1/1/2019"},
      {"01/05/1970", "1/5/70"},
      {"12/31/1969", "12/31/69"},
      {"1/1/2068", "1/1/2068"},
      {"12/31/89", "12/31/89"},
      {"01/05/89", "01/05/89"},
      {" 12/31/89 ", "12/31/89"},
      {"FY2019", "FY2019"},
      {"1/1/2070", "1/1/2070"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    std::vector<std::string> one = WorkedScreenOne;
    one[2] = c.typed;
    ScriptSession(console, "acme", one, WorkedScreenTwo);
    console.ScriptKeys({Key::F7});
    EnterData(state);
    EXPECT_TRUE(console.KeysLeft().empty());
    EXPECT_TRUE(console.Pauses().empty());
    EXPECT_EQ(state.CurrentCompany.DataDate.View(), c.stored);
    const Result<CompanyRecord> read = ReadCompanyFile(".", "ACME");
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Value.DataDate.View(), c.stored);
  }
}

// Esc at either screen's question leaves Enter Data at once: nothing is
// saved, an earlier file keeps its bytes, the company held stays, and every
// window of the command is closed, the screen as it was before.
TEST(EnterDataTest, EscAtTheQuestionLeavesWithoutSaving) {
  struct Case {
    const char* name;
    bool onScreenTwo;
    bool fileExists;
  };
  const Case cases[] = {
      {"screen one, new name", false, false},
      {"screen two, new name", true, false},
      {"screen one, stored company", false, true},
      {"screen two, stored company", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    state.CurrentCompany.CompanyName = "Held";
    CompanyRecord old;
    old.CompanyName = "Old";
    if (c.fileExists) Store("ACME", old);
    const auto oldBytes = FileBytes("ACME.KV");
    FillArea(1, 1, 25, 80, '.', 0x13);  // what the main menu leaves beneath
    const Grid before = console.Snapshot();
    console.ScriptText("acme");
    console.ScriptKeys({Key::Enter});
    Script(console, FillScreen(WorkedScreenOne, c.onScreenTwo ? KeyPress('y') : Key::Esc, c.fileExists));
    if (c.onScreenTwo) Script(console, FillScreen(WorkedScreenTwo, Key::Esc, c.fileExists));
    EnterData(state);  // no F7 scripted: a report would throw
    EXPECT_TRUE(console.KeysLeft().empty());
    EXPECT_TRUE(console.Pauses().empty());
    EXPECT_EQ(FileBytes("ACME.KV"), oldBytes);
    EXPECT_EQ(state.CurrentCompany.CompanyName.View(), "Held");
    EXPECT_EQ(OpenWindowCount(), 0);
    EXPECT_EQ(console.Snapshot(), before);
  }
}

// Thousands separators and scales on both screens are stored as the whole
// numbers they name, byte for byte.
TEST(EnterDataTest, NumbersAsPeopleWriteThemAreStoredOnBothScreens) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  std::vector<std::string> one = WorkedScreenOne, two = WorkedScreenTwo;
  one[3] = "1,234.5";   // Stock Price, in its eight cells
  one[4] = "1.2345K";   // Dividend
  one[5] = "211,915M";  // Shares Outstanding
  two[0] = "383,285,000,000";
  two[5] = "2.5B";  // Total Debt
  ScriptSession(console, "acme", one, two);
  console.ScriptKeys({Key::F7});
  EnterData(state);
  EXPECT_TRUE(console.KeysLeft().empty());
  EXPECT_TRUE(console.Pauses().empty());
  CompanyRecord want = WorkedRecord();
  want.StockPrice = 1234.5;
  want.Dividend = 1234.5;
  want.SharesOutstanding = 211915000000;
  want.CurrentLiabilities = 383285000000;
  want.TotalDebt = 2500000000;
  EXPECT_EQ(state.CurrentCompany, want);
  const auto bytes = FileBytes("ACME.KV");
  const RecordBytes encoded = EncodeRecord(want);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(encoded.begin(), encoded.end()));
}

// "Y" with a field whose text cannot be stored shows so, naming the field,
// until a key (read whole) or 3.5 s, and then edits that field again with its
// text; blanks around a number are no fault.
TEST(EnterDataTest, TextThatCannotBeStoredIsRefusedAtTheConfirmationOfEitherScreen) {
  struct Case {
    const char* text;
    bool onScreenTwo;
    std::size_t field;  // of its screen, from 0
    int row, width;     // the field's screen row and cells
    const char* notice;
  };
  // Shares Outstanding on screen one, Fixed Assets on screen two, and the Data Date.
  const char* shares = " Not A Number: Shares Outstanding ";
  const char* fixed = " Not A Number: Fixed Assets(plants, equip) ";
  const Case cases[] = {
      {"1,00,000", false, 5, 14, 20, shares},
      {"$12.50", false, 5, 14, 20, shares},
      {"1.5%", false, 5, 14, 20, shares},
      {"abc", false, 5, 14, 20, shares},
      {"12,5", true, 2, 8, 20, fixed},
      {"$12.50", true, 2, 8, 20, fixed},
      {"1.5%", true, 2, 8, 20, fixed},
      {"1e99", true, 2, 8, 20, fixed},
      {"2.5 B", true, 2, 8, 20, fixed},
      {"12/31/2070", false, 2, 8, 10, " Year Outside 1969-2068: Data Date "},
      {"12/31/1950", false, 2, 8, 10, " Year Outside 1969-2068: Data Date "},
      {"Q4 FY 2019", false, 2, 8, 10, " Over 8 Characters: Data Date "},
      {"2019-13-31", false, 2, 8, 10, " Over 8 Characters: Data Date "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << (c.onScreenTwo ? " on screen two" : " on screen one"));
    TempDir dir;
    HeadlessConsole console;
    ScreenState state;
    console.ScriptKeys({Key::Enter});
    std::vector<std::string> one(10, ""), two(9, "");
    (c.onScreenTwo ? two : one)[c.field] = c.text;
    if (c.onScreenTwo) Script(console, FillScreen(one));
    Script(console, FillScreen(c.onScreenTwo ? two : one));
    const int col = c.onScreenTwo ? 33 : 21;

    // No key: the notice for the whole 3.5 s, then the field edited again.
    const Grid refused = ScreenAtNextWait(console, state);
    EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
    EXPECT_TRUE(ShownAtPause(console, 12, c.notice)) << Text(console.Device().PresentedAtPause, 1, 12, 80);
    EXPECT_EQ(Text(refused, 1, 12, 80).find(c.notice), std::string::npos);  // gone again
    const std::string text = c.text;
    EXPECT_EQ(Text(refused, col, c.row, c.width), (text + std::string(20, ' ')).substr(0, std::size_t(c.width)));
    EXPECT_EQ(console.Device().PresentedCursor.Y, c.row - 1);
    EXPECT_EQ(console.Device().PresentedCursor.X, col - 1 + std::min(static_cast<int>(text.size()), c.width - 1));
  }
}

TEST(EnterDataTest, KeyEndsTheNoticeAndIsNotTypedAndCorrectedFieldIsStored) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});
  std::vector<std::string> one = WorkedScreenOne;
  one[4] = "$2";  // the dividend
  Script(console, FillScreen(one));
  // An extended key ends the notice whole: neither of its codes reaches the
  // field, which is edited again with the cursor after "$2".
  console.ScriptKeys({Key::Up, Key::Home, Key::Del, Key::Down});
  for (int field = 6; field <= 10; ++field) console.ScriptKeys({Key::Down});
  console.ScriptKeys({'y'});
  Script(console, FillScreen(WorkedScreenTwo));
  console.ScriptKeys({Key::F7});
  EnterData(state);
  EXPECT_TRUE(console.Pauses().empty());
  EXPECT_TRUE(console.KeysLeft().empty());
  EXPECT_EQ(state.CurrentCompany, WorkedRecord());
}

TEST(EnterDataTest, BlanksAroundANumberAreAccepted) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({Key::Enter});
  std::vector<std::string> one = WorkedScreenOne;
  one[3] = "12.5 ";
  one[4] = " 7.";
  Script(console, FillScreen(one));
  Script(console, FillScreen(WorkedScreenTwo));
  console.ScriptKeys({Key::F7});
  EnterData(state);
  EXPECT_TRUE(console.Pauses().empty());
  EXPECT_EQ(state.CurrentCompany.StockPrice, 12.5);
  EXPECT_EQ(state.CurrentCompany.Dividend, 7);
}

TEST(EnterDataTest, NameThatCannotBeSavedIsNotTakenAtThePrompt) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  console.ScriptText("a b/c");
  console.ScriptKeys({Key::Enter});
  const Grid shown = ScreenAtNextWait(console, state);
  EXPECT_EQ(Text(shown, 35, 12, 8), "a b/c   ");
  EXPECT_EQ(Text(shown, 16, 2, 39), std::string(39, ' '));  // no input screen yet
}

// A period typed between two stored ones is reported in its place among them.
TEST(EnterDataTest, ReportOfATypedPeriodStepsThroughTheFilesPeriodsFromItsPlace) {
  TempDir dir;
  HeadlessConsole console;
  ScreenState state;
  for (const char* date : {"12/31/21", "12/31/23"}) {
    CompanyRecord r = WorkedRecord();
    r.DataDate = date;
    Store("ACME", r);
  }
  console.ScriptText("acme");
  console.ScriptKeys({Key::Enter, Key::Enter, Key::Enter});  // to the date, started from 12/31/23
  std::vector<KeyPress> date;
  AddField(date, "12/31/22", /*retyped=*/true);
  Script(console, date);
  for (int field = 4; field <= 10; ++field) console.ScriptKeys({Key::Enter});
  console.ScriptKeys({'y'});
  Script(console, FillScreen(std::vector<std::string>(9, "")));
  const Grid shown = ScreenAtNextWait(console, state);  // the report, at its first key wait
  EXPECT_EQ(Text(shown, 23, 25, 37), " PgUp/PgDn: period 2 of 3   T: trend ");
  EXPECT_EQ(Text(shown, 61, 4, 8), "12/31/22");
  EXPECT_EQ(state.CurrentCompany.DataDate.View(), "12/31/22");
}
