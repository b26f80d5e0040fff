#include "screens/compare_companies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/main_screen.h"
#include "support/compare_fixture.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

using namespace CompareFixture;

namespace {

// The screen at the list's next key wait.
struct Seen {
  std::vector<std::string> Rows;  // screen rows 1-25, columns 1-80, as UTF-8
  int BarRow = 0;                 // 0 when no row has the bar
};

Seen SeenAtNextWait(HeadlessConsole& console, ScreenState& state) {
  EXPECT_THROW(CompareCompanies(state), OutOfScriptedKeys);
  Seen seen{RowsAt(console, 1, 1, 80, 25)};
  for (int row = FirstRow; row < FirstRow + 22; ++row)
    if (console.AttrAt(2, row) == 0x70) seen.BarRow = row;
  return seen;
}

// The interior text of a screen row, columns 2 to 79.
std::string Inside(const Seen& seen, int row) {
  const std::string& text = seen.Rows[std::size_t(row - 1)];
  // Past the frame's left line, three bytes in UTF-8; up to the right one.
  return text.substr(3, text.size() - 6);
}

// A frame row: its line, with words from a column.
std::string FrameRow(const char* left, const char* right, std::vector<std::pair<int, std::string>> words) {
  std::vector<std::string> cells(80, "─");
  cells[0] = left;
  cells[79] = right;
  for (const auto& [column, text] : words)
    for (std::size_t i = 0; i < text.size(); ++i) cells[std::size_t(column - 1) + i] = std::string(1, text[i]);
  std::string row;
  for (const std::string& cell : cells) row += cell;
  return row;
}

const std::string Keys = " Enter: report   /: filter   Esc: menu ";

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

TEST(CompareCompaniesTest, TheListOfAFixtureDirectoryEveryCell) {
  TempDir dir;
  WriteFixture();
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  const Seen seen = SeenAtNextWait(console, state);

  std::vector<std::string> want = {FrameRow("┌", "┐", {{32, " Compare Companies "}})};
  for (const std::string& row : {TitlesWithMark(6, "▲"), AcmeRow, BankRow, BrokenRow, LossRow, ZetaRow})
    want.push_back("│" + row + "│");
  while (want.size() < 24) want.push_back("│" + std::string(78, ' ') + "│");
  want.push_back(FrameRow("└", "┘", {{3, " Company 1 of 5 "}, {40, Keys}}));
  EXPECT_EQ(seen.Rows, want);

  EXPECT_EQ(seen.BarRow, FirstRow);
  for (int x = 1; x <= 80; ++x) {
    SCOPED_TRACE(x);
    const bool inside = x >= 2 && x <= 79;
    EXPECT_EQ(console.AttrAt(x, TitlesRow), inside ? 0x0E : 0x0F);                     // the titles yellow
    EXPECT_EQ(console.AttrAt(x, FirstRow), x >= 2 && x < 2 + BarCells ? 0x70 : 0x0F);  // the bar on the names
    EXPECT_EQ(console.AttrAt(x, FirstRow + 1), 0x0F);                                  // the values white on black
  }
  EXPECT_EQ(console.AttrAt(40, 1), 0x0E);  // the title in the frame, yellow
  EXPECT_EQ(console.AttrAt(10, 25), 0x0F);
  EXPECT_FALSE(CursorVisible());
}

TEST(CompareCompaniesTest, BarKeysMoveAndScrollThroughFiftyCompanies) {
  TempDir dir;
  for (int i = 1; i <= 50; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.KV", i);
    WriteBytes(name, Encoded({WorkedRecord()}));
  }
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    int current;  // 1-based
    int top;      // the company on the first row
  };
  const Case cases[] = {
      {"the first", {}, 1, 1},
      {"Down", {Key::Down}, 2, 1},
      {"Up at the first: stays", {Key::Up}, 1, 1},
      {"Down to the last row of the page", std::vector<KeyPress>(21, Key::Down), 22, 1},
      {"Down past it scrolls by one", std::vector<KeyPress>(22, Key::Down), 23, 2},
      {"PgDn: a page on", {Key::PgDn}, 23, 23},
      {"PgDn twice: the last page is full", {Key::PgDn, Key::PgDn}, 45, 29},
      {"PgDn at the end: the last", {Key::PgDn, Key::PgDn, Key::PgDn}, 50, 29},
      {"End", {Key::End}, 50, 29},
      {"Down at the last: stays", {Key::End, Key::Down}, 50, 29},
      {"Up from the last", {Key::End, Key::Up}, 49, 29},
      {"PgUp from the last", {Key::End, Key::PgUp}, 28, 7},
      {"Home", {Key::End, Key::Home}, 1, 1},
      {"PgUp at the top: stays", {Key::PgUp}, 1, 1},
      {"other keys do nothing", {Key::Ins, Key::Del, Ext(Scan::F1), '.', '-'}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    ScreenState state;
    SetUpMainMenu(state);
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    const Seen seen = SeenAtNextWait(console, state);
    char file[16];
    std::snprintf(file, sizeof file, "F%02d.KV", c.top);
    EXPECT_EQ(Inside(seen, FirstRow).substr(0, 6), file);
    EXPECT_EQ(seen.BarRow, FirstRow + c.current - c.top);
    const std::string which = " Company " + std::to_string(c.current) + " of 50 ";
    EXPECT_EQ(seen.Rows[24].substr(6, which.size()), which);
  }
}

// Left and Right choose the column, each new one ascending; Space reverses;
// what cannot be computed stays last both ways; the bar stays on its company.
TEST(CompareCompaniesTest, SortsByTheChosenColumnBothWaysWithItsMark) {
  TempDir dir;
  WriteFixture();
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    int markColumn;
    const char* mark;
    std::vector<std::string> rows;
    int barRow;
  };
  const Case cases[] = {
      {"by file", {}, 6, "▲", {AcmeRow, BankRow, BrokenRow, LossRow, ZetaRow}, 3},
      {"by file, reversed", {' '}, 6, "▼", {ZetaRow, LossRow, BrokenRow, BankRow, AcmeRow}, 7},
      {"Left at the first: stays", {Key::Left}, 6, "▲", {AcmeRow, BankRow, BrokenRow, LossRow, ZetaRow}, 3},
      {"by name", {Key::Right}, 18, "▲", {AcmeRow, BankRow, LossRow, ZetaRow, BrokenRow}, 3},
      {"by P/E", {Key::Right, Key::Right, Key::Right}, 43, "▲", {AcmeRow, BankRow, ZetaRow, LossRow, BrokenRow}, 3},
      {"by P/E, reversed",
       {Key::Right, Key::Right, Key::Right, ' '},
       43,
       "▼",
       {ZetaRow, AcmeRow, BankRow, LossRow, BrokenRow},
       4},
      {"reversed twice",
       {Key::Right, Key::Right, Key::Right, ' ', ' '},
       43,
       "▲",
       {AcmeRow, BankRow, ZetaRow, LossRow, BrokenRow},
       3},
      {"a new column ascending",
       {Key::Right, ' ', Key::Right},
       36,
       "▲",
       {AcmeRow, BankRow, LossRow, ZetaRow, BrokenRow},
       3},
      {"by D/E, the last",
       std::vector<KeyPress>(8, Key::Right),
       79,
       "▲",
       {ZetaRow, AcmeRow, BankRow, LossRow, BrokenRow},
       4},
      {"Right at the last: stays",
       std::vector<KeyPress>(9, Key::Right),
       79,
       "▲",
       {ZetaRow, AcmeRow, BankRow, LossRow, BrokenRow},
       4},
      {"by Current, what has none last",
       std::vector<KeyPress>(7, Key::Right),
       72,
       "▲",
       {AcmeRow, LossRow, ZetaRow, BankRow, BrokenRow},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    ScreenState state;
    SetUpMainMenu(state);
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    const Seen seen = SeenAtNextWait(console, state);
    EXPECT_EQ(Inside(seen, TitlesRow), TitlesWithMark(c.markColumn, c.mark));
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(Inside(seen, FirstRow + int(i)), c.rows[i]) << i;
    EXPECT_EQ(seen.BarRow, c.barRow);  // on ACME, where it started
  }
}

// Letters and digits find the first file name that begins with them, letter
// case ignored; a second without a key forgets what was typed.
TEST(CompareCompaniesTest, TypingFindsAFileByTheBeginningOfItsName) {
  TempDir dir;
  WriteFixture();
  WriteBytes("7UP.KV", Encoded({Named("Seven Up")}));
  const KeyPress quiet = HeadlessBackend::Quiet;
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    int barRow;
  };
  const Case cases[] = {
      {"a letter", {'l'}, 7},
      {"its case does not matter", {'Z'}, 8},
      {"lower-case names too", {'z'}, 8},
      {"a digit", {'b', quiet, '7'}, 3},
      {"two letters", {'b', 'r'}, 6},
      {"two letters, the first alone", {'b'}, 5},
      {"a second between them starts afresh", {'b', quiet, 'l'}, 7},
      {"no such name: the bar stays", {'b', 'x'}, 5},
      {"past the name's end: the bar stays", {'b', 'a', 'n', 'k', '.', 'k', 'v', 'x'}, 5},
      {"after the sort, the first in its order", {' ', 'b'}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console;
    ScreenState state;
    SetUpMainMenu(state);
    for (KeyPress k : c.keys) console.Device().Keys.push_back(k);
    EXPECT_EQ(SeenAtNextWait(console, state).BarRow, c.barRow);
  }
}

// A filter in the grammar of --where keeps the companies it holds for and
// shows in the title row, a P/E without meaning passing none of it; a wrong
// one tells why and where in the prompt's place and keeps the text; an
// empty one removes it; Esc leaves the filter as it was.
TEST(CompareCompaniesTest, AFilterKeepsTwoCompaniesAndAWrongOneIsCorrected) {
  TempDir dir;
  WriteFixture();
  const std::string twoOf = "P/E > 15 and not (price_to_earnings >= 100)";
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  console.ScriptKeys({Key::Down, Key::Down, Key::Down, '/'});  // the bar on LOSS, which will not pass
  console.ScriptText(twoOf);
  console.ScriptKeys({Key::Enter});
  Seen seen = SeenAtNextWait(console, state);
  EXPECT_EQ(seen.Rows[0], FrameRow("┌", "┐", {{3, " Compare Companies: " + twoOf + " "}}));
  EXPECT_EQ(Inside(seen, FirstRow), AcmeRow);
  EXPECT_EQ(Inside(seen, FirstRow + 1), BankRow);
  EXPECT_EQ(Inside(seen, FirstRow + 2), std::string(78, ' '));
  EXPECT_EQ(seen.BarRow, FirstRow);
  EXPECT_EQ(seen.Rows[24].substr(6, 16), " Company 1 of 2 ");
  EXPECT_EQ(state.Compare.Filter, twoOf);

  // Opened again with the filter it had: the same two, and a wrong filter.
  // Each fault as the command line words it, less its option and --help.
  const struct {
    const char* typed;
    const char* reason;
  } wrong[] = {
      {"pe > 15 and pex < 100", " column 13: unknown key 'pex' (nearest: pe) "},
      {"pe > 15 and", " column 12: the expression ends too soon "},
      {"1 < pe < 15", " column 8: comparisons do not chain (join them with and) "},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.typed);
    while (OpenWindowCount() > 0) CloseWindow();
    console.ScriptKeys({'/', Key::CtrlDel});
    console.ScriptText(w.typed);
    console.ScriptKeys({Key::Enter});
    EXPECT_THROW(CompareCompanies(state), OutOfScriptedKeys);  // back at the prompt
    EXPECT_EQ(console.Pauses().back(), 3500);                  // the notice waited for a key that did not come
    const Grid& notice = console.Device().PresentedAtPause;
    std::string reason;
    for (int x = 10; x < 69; ++x) reason += char(notice.At(x, 11).Ch);
    EXPECT_EQ(reason, Padded(w.reason, 59));
    EXPECT_EQ(notice.At(11, 11).A, 0x4F);  // white on red, in the prompt's place
    EXPECT_EQ(notice.At(9, 10).A, 0x4E);   // its frame yellow
    const std::string kept = std::string(w.typed) + " ";
    EXPECT_EQ(console.TextAt(13, 12, int(kept.size())), kept);  // the text kept, for correcting
    EXPECT_EQ(state.Compare.Filter, twoOf);                     // the filter there was, until one is right
  }

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({'/', Key::CtrlDel});
  console.ScriptText("pe > 15 and");
  console.ScriptKeys({Key::Enter, ' '});  // any key leaves the notice; the text is kept
  console.ScriptText(" current > 1");
  console.ScriptKeys({Key::Enter});
  seen = SeenAtNextWait(console, state);
  EXPECT_EQ(state.Compare.Filter, "pe > 15 and current > 1");
  EXPECT_EQ(Inside(seen, FirstRow), AcmeRow);
  EXPECT_EQ(Inside(seen, FirstRow + 1), ZetaRow);  // BANK has no current ratio
  EXPECT_EQ(Inside(seen, FirstRow + 2), std::string(78, ' '));

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({'/', Key::CtrlDel, 'x', Key::Esc});  // Esc: as it was
  seen = SeenAtNextWait(console, state);
  EXPECT_EQ(state.Compare.Filter, "pe > 15 and current > 1");
  EXPECT_EQ(Inside(seen, FirstRow + 2), std::string(78, ' '));

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({'/', Key::CtrlDel, ' ', Key::Enter});  // blank: no filter
  seen = SeenAtNextWait(console, state);
  EXPECT_EQ(state.Compare.Filter, "");
  EXPECT_EQ(seen.Rows[0], FrameRow("┌", "┐", {{32, " Compare Companies "}}));
  EXPECT_EQ(Inside(seen, FirstRow + 4), ZetaRow);
}

// A figure that compares a period with the one before has a value for the
// company of five periods alone: the list reads the period before too.
TEST(CompareCompaniesTest, AFilterOnAFigureOfTwoPeriodsHasThePeriodBefore) {
  TempDir dir;
  WriteFixture();
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  state.Compare.Filter = "revenue_growth_pct == 0";  // ACME's sales are the same each year
  const Seen seen = SeenAtNextWait(console, state);
  EXPECT_EQ(Inside(seen, FirstRow), AcmeRow);
  EXPECT_EQ(Inside(seen, FirstRow + 1), std::string(78, ' '));
  EXPECT_EQ(seen.Rows[24].substr(6, 16), " Company 1 of 1 ");
}

// A figure whose exponent form is wider than its column takes the blank
// before it rather than show as another number.
TEST(CompareCompaniesTest, AFigureTooLargeForItsColumnStillShowsWhole) {
  TempDir dir;
  CompanyRecord huge = Named("Huge");
  huge.StockPrice = -1e38;
  huge.NetIncome = 1e-38;
  huge.SharesOutstanding = 1e38;  // earnings per share 1E-76, a P/E of -1E+114
  WriteBytes("HUGE.KV", Encoded({huge}));
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  const Seen seen = SeenAtNextWait(console, state);
  EXPECT_EQ(Inside(seen, FirstRow).substr(0, 41), "HUGE.KV     Huge            -1E+38-1E+114");
}

TEST(CompareCompaniesTest, AFilterThatNoCompanyPassesAndAnEmptyDirectorySaySo) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "an empty directory" : "no company passes");
    TempDir dir;
    if (!empty) WriteFixture();
    HeadlessConsole console;
    ScreenState state;
    SetUpMainMenu(state);
    if (!empty) state.Compare.Filter = "current_price < 0";
    console.ScriptKeys({Key::Down, Key::End, Key::Enter, 'a'});  // nothing to move to or open
    const Seen seen = SeenAtNextWait(console, state);
    EXPECT_EQ(Inside(seen, FirstRow),
              Row(empty ? "No data file in this directory" : "No company passes the filter", ""));
    EXPECT_EQ(seen.BarRow, 0);
    EXPECT_EQ(seen.Rows[24].substr(6, 12), " No company ");
  }
}

// Enter shows the company's report, its periods read afresh; F7 there comes
// back to the list on the same company, which the program now holds.
TEST(CompareCompaniesTest, EnterShowsTheReportAndF7ComesBackOnTheSameRow) {
  TempDir dir;
  WriteFixture();
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  const Grid beneath = console.Snapshot();
  console.ScriptKeys({Key::Down, Key::Enter});
  EXPECT_THROW(CompareCompanies(state), OutOfScriptedKeys);
  EXPECT_EQ(console.TextAt(3, 4, 10), "First Bank");  // the report's identification row
  EXPECT_EQ(console.TextAt(61, 4, 8), "12/31/89");
  EXPECT_EQ(console.TextAt(1, 25, 80), std::string(80, ' '));  // one period: no word in the frame
  EXPECT_EQ(state.CurrentCompany.CompanyName.View(), "First Bank");

  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({Key::Down, Key::Enter, Key::F7});
  Seen seen = SeenAtNextWait(console, state);
  EXPECT_EQ(seen.BarRow, FirstRow + 1);
  EXPECT_EQ(Inside(seen, FirstRow + 1), BankRow);

  // ACME's five periods: the report of the latest, its trend, and back.
  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({Key::Enter, Key::PgUp, 't'});
  EXPECT_THROW(CompareCompanies(state), OutOfScriptedKeys);
  EXPECT_EQ(console.TextAt(27, 1, 28), "Kestrova Version 2.50A Trend");
  EXPECT_EQ(state.CurrentCompany, WorkedYears().back());
  while (OpenWindowCount() > 0) CloseWindow();
  console.ScriptKeys({Key::Enter, Key::PgUp, 't', 'T'});
  EXPECT_THROW(CompareCompanies(state), OutOfScriptedKeys);
  EXPECT_EQ(console.TextAt(23, 25, 37), " PgUp/PgDn: period 4 of 5   T: trend ");

  while (OpenWindowCount() > 0) CloseWindow();
  EXPECT_EQ(console.Snapshot(), beneath);
  console.ScriptKeys({Key::Enter, 't', 'T', Key::F7, Key::Esc});
  CompareCompanies(state);
  EXPECT_EQ(console.Snapshot(), beneath);  // every window it opened is closed
  EXPECT_EQ(OpenWindowCount(), 0);
}

// A file that cannot be read opens no report: its notice for 3.5 seconds,
// then the list as it was.
TEST(CompareCompaniesTest, ABadFileIsListedAndEnterOnItTellsWhy) {
  TempDir dir;
  WriteFixture();
  HeadlessConsole console;
  ScreenState state;
  SetUpMainMenu(state);
  const CompanyRecord before = state.CurrentCompany;
  console.ScriptKeys({Key::Down, Key::Down, Key::Enter});
  const Seen seen = SeenAtNextWait(console, state);
  EXPECT_EQ(console.Pauses(), std::vector<int>{3500});
  std::string notice;
  for (int x = 32; x < 48; ++x) notice += char(console.Device().PresentedAtPause.At(x, 11).Ch);
  EXPECT_EQ(notice, " Bad Data File  ");
  EXPECT_EQ(Inside(seen, FirstRow + 2), BrokenRow);
  EXPECT_EQ(seen.BarRow, FirstRow + 2);
  EXPECT_EQ(state.CurrentCompany, before);
}

TEST(CompareCompaniesTest, EscOrF7ReturnAndTheSortAndFilterLastForTheNextTime) {
  for (KeyPress leave : {Key::Esc, Key::F7}) {
    SCOPED_TRACE(leave.Code);
    TempDir dir;
    WriteFixture();
    HeadlessConsole console;
    ScreenState state;
    SetUpMainMenu(state);
    FillArea(1, 1, 25, 80, '.', 0x13);
    const Grid beneath = console.Snapshot();
    console.ScriptKeys({Key::Right, Key::Right, Key::Right, ' ', '/'});
    console.ScriptText("current_ratio > 1");
    console.ScriptKeys({Key::Enter, leave});
    CompareCompanies(state);
    EXPECT_EQ(console.Snapshot(), beneath);
    EXPECT_TRUE(console.KeysLeft().empty());
    EXPECT_EQ(state.Compare.SortColumn, 3u);
    EXPECT_TRUE(state.Compare.Descending);

    const Seen again = SeenAtNextWait(console, state);
    EXPECT_EQ(Inside(again, TitlesRow), TitlesWithMark(43, "▼"));
    EXPECT_EQ(Inside(again, FirstRow), ZetaRow);
    EXPECT_EQ(Inside(again, FirstRow + 1), AcmeRow);
    EXPECT_EQ(Inside(again, FirstRow + 2), LossRow);  // BANK has no current ratio
    EXPECT_EQ(Inside(again, FirstRow + 3), std::string(78, ' '));
  }
}

// From the main menu: C opens the list, and Esc there brings the menu back
// with its bar on Compare Companies.
TEST(CompareCompaniesTest, TheMainMenuOpensItAndHasItsBarBackOnIt) {
  TempDir dir;
  WriteFixture();
  HeadlessConsole console;
  ScreenState state;
  console.ScriptKeys({' ', 'c', Key::Esc});
  EXPECT_THROW(RunKestrova(state), OutOfScriptedKeys);
  EXPECT_EQ(console.TextAt(30, 13, 18), "Compare Companies ");
  for (int row = 10; row <= 15; ++row) EXPECT_EQ(console.AttrAt(28, row), row == 13 ? 0x70 : 0x1F) << row;
  EXPECT_EQ(state.MainMenu.CurrentChoice, 4);
  EXPECT_EQ(OpenWindowCount(), 1);
}
