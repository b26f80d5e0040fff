// The real program in a terminal comparing companies: the list of a fixture
// directory cell by cell, the keys that move its bar, its sort and marks in
// both kinds of locale, a name found as it is typed, the filter, a report and
// back, and the trend of a company of five periods.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "screen_expect.h"
#include "support/compare_fixture.h"

using namespace CompareFixture;

namespace {

constexpr int Black = 0, LightGrey = 7, Yellow = 14, White = 15;
const std::string Keys = " Enter: report   /: filter   Esc: menu ";

std::string Line(const char* left, const char* right) {
  std::string line = left;
  for (int i = 0; i < 78; ++i) line += "─";
  return line + right;
}

// The list as the eye sees it: a white single frame, the title in yellow at
// the top, the column titles yellow, the rows white with the bar over the
// file and the name of the company on barRow, and the bottom frame's words.
PaneScreen ListScreen(const std::string& titles, const std::vector<std::string>& rows, int barRow,
                      const std::string& which, const std::string& heading = " Compare Companies ",
                      int headingColumn = 32) {
  PaneScreen screen = BlankScreen(Black);
  Put(screen, 1, 1, Line("┌", "┐"), White, Black);
  Put(screen, 1, headingColumn, heading, Yellow, Black);
  for (int row = 2; row <= 24; ++row) {
    Put(screen, row, 1, "│", White, Black);
    Put(screen, row, 80, "│", White, Black);
  }
  Put(screen, TitlesRow, 2, titles, Yellow, Black);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = FirstRow + int(i);
    Put(screen, row, 2, rows[i], White, Black);
    if (row == barRow) Put(screen, row, 2, rows[i].substr(0, BarCells), Black, LightGrey);
  }
  Put(screen, 25, 1, Line("└", "┘"), White, Black);
  Put(screen, 25, 3, which, White, Black);
  Put(screen, 25, 40, Keys, White, Black);
  return screen;
}

const std::vector<std::string> ByFile = {AcmeRow, BankRow, BrokenRow, LossRow, ZetaRow};

// The program at its main menu in a session over the fixture directory,
// then C: the list.
::testing::AssertionResult OpenTheList(TmuxSession& session) {
  PaneScreen mainScreen;
  if (auto started = StartAtMainMenu(session, mainScreen); !started) return started;
  if (auto chosen = session.SendKeys({"c"}); !chosen) return chosen;
  return WaitForScreen(session, ListScreen(TitlesWithMark(6, "▲"), ByFile, FirstRow, " Company 1 of 5 "),
                       "the list of the fixture directory");
}

struct Fixture {
  TmuxSession Session;
  Fixture() { WriteFixture(Session.WorkDir()); }
};

// Which company has the bar, which is on the first row, and the bottom frame's words.
::testing::AssertionResult BarOn(TmuxSession& session, const std::string& firstFile, int barRow,
                                 const std::string& which) {
  return session.WaitUntil(
      [&](const PaneScreen& screen) {
        int bar = 0;
        for (int row = FirstRow; row < FirstRow + 22; ++row)
          if (screen.At(row, 2).Bg == Ansi(LightGrey)) bar = row;
        return screen.Text(FirstRow, 2, int(firstFile.size())) == firstFile && bar == barRow &&
               screen.Text(25, 3, int(which.size())) == which;
      },
      "the bar on row " + std::to_string(barRow) + " under " + firstFile + ", " + which);
}

}  // namespace

TEST(CompareE2ETest, ListsTheDirectoryCellByCellAndEscGoesBackToItsMenuItem) {
  for (const char* leave : {"Escape", "F7"}) {
    SCOPED_TRACE(leave);
    Fixture f;
    ASSERT_TRUE(OpenTheList(f.Session));
    ASSERT_TRUE(f.Session.SendKeys({leave}));
    EXPECT_TRUE(f.Session.WaitUntil([](const PaneScreen& s) { return ShowsMenuBarOn(s, 4); },
                                    "the main menu with the bar on Compare Companies"));
  }
}

TEST(CompareE2ETest, BarKeysMoveThroughThirtyCompaniesAndScroll) {
  TmuxSession session;
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/F%02d.KV", i);
    WriteBytes(session.WorkDir() + name, Encoded({WorkedRecord()}));
  }
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(session.SendKeys({"Down", "Down", "Down", "Enter"}));  // Enter on the fourth item, as C does
  struct Step {
    std::vector<std::string> Keys;
    const char* FirstFile;
    int BarRow;
    const char* Which;
  };
  const Step steps[] = {
      {{}, "F01.KV", 3, " Company 1 of 30 "},
      {{"Down", "Down"}, "F01.KV", 5, " Company 3 of 30 "},
      {{"Up"}, "F01.KV", 4, " Company 2 of 30 "},
      {{"NPage"}, "F09.KV", 18, " Company 24 of 30 "},
      {{"End"}, "F09.KV", 24, " Company 30 of 30 "},
      {{"Down"}, "F09.KV", 24, " Company 30 of 30 "},
      {{"PPage"}, "F01.KV", 10, " Company 8 of 30 "},
      {{"Home"}, "F01.KV", 3, " Company 1 of 30 "},
      {{"Up", "Left", "F5"}, "F01.KV", 3, " Company 1 of 30 "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Which);
    ASSERT_TRUE(session.SendKeys(step.Keys));
    ASSERT_TRUE(BarOn(session, step.FirstFile, step.BarRow, step.Which));
  }
}

// The sort column and its mark, a triangle where the locale is UTF-8 and ^ or
// v where it is not; Space reverses; what cannot be computed stays last.
// Without UTF-8 the frames go out in the line-drawing set, which tmux hands
// over as shifted letters, so the rows are found wherever they stand.
TEST(CompareE2ETest, SortsBothWaysWithTheMarkOfTheLocale) {
  struct Case {
    const char* Locale;
    const char *Up, *Down;
  };
  const Case cases[] = {{"C.UTF-8", "▲", "▼"}, {"C", "^", "v"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Locale);
    Fixture f;
    ASSERT_TRUE(f.Session.Run("env LC_ALL=" + std::string(c.Locale) + " " + ShellQuote(KESTROVA_BINARY)));
    ASSERT_TRUE(f.Session.WaitForText("< Press Any Key To Continue >"));
    ASSERT_TRUE(f.Session.SendKeys({"Enter"}));
    ASSERT_TRUE(f.Session.WaitForText("Quit To DOS"));
    ASSERT_TRUE(f.Session.SendKeys({"c", "Right", "Right", "Right"}));
    const auto shows = [&](const char* mark, const std::vector<std::string>& rows) {
      return f.Session.WaitUntil(
          [&](const PaneScreen& screen) {
            if (screen.Row(TitlesRow).find(TitlesWithMark(43, mark).substr(0, 50)) == std::string::npos) return false;
            for (std::size_t i = 0; i < rows.size(); ++i)
              if (screen.Row(FirstRow + int(i)).find(rows[i]) == std::string::npos) return false;
            return true;
          },
          std::string("sorted by P/E, marked ") + mark);
    };
    EXPECT_TRUE(shows(c.Up, {AcmeRow, BankRow, ZetaRow, LossRow, BrokenRow}));
    ASSERT_TRUE(f.Session.SendKeys({"Space"}));
    EXPECT_TRUE(shows(c.Down, {ZetaRow, AcmeRow, BankRow, LossRow, BrokenRow}));
  }
}

// Typed letters find a file by the beginning of its name; after a second
// without a key the next letter starts afresh.
TEST(CompareE2ETest, TypingFindsANameAndASecondsPauseStartsAfresh) {
  Fixture f;
  ASSERT_TRUE(OpenTheList(f.Session));
  ASSERT_TRUE(f.Session.SendText("br"));
  ASSERT_TRUE(BarOn(f.Session, "ACME.KV", 5, " Company 3 of 5 "));  // BROKEN, not BANK
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  ASSERT_TRUE(f.Session.SendText("z"));
  EXPECT_TRUE(BarOn(f.Session, "ACME.KV", 7, " Company 5 of 5 "));  // zeta, though its name is in lower case
  ASSERT_TRUE(f.Session.SendText("a"));                             // "za": no such name, the bar stays
  EXPECT_TRUE(BarOn(f.Session, "ACME.KV", 7, " Company 5 of 5 "));
}

// A filter in the grammar of --where that keeps two companies shows in the
// title row; a wrong one shows why and where in the prompt's place, with the
// nearest name for a misspelt one, and is corrected where it was typed.
TEST(CompareE2ETest, AFilterKeepsTwoCompaniesAndAWrongOneIsToldAndCorrected) {
  Fixture f;
  ASSERT_TRUE(OpenTheList(f.Session));
  const std::string wrong = "price_to_earnings > 15 and pex < 100";
  ASSERT_TRUE(f.Session.SendKeys({"/"}));
  ASSERT_TRUE(f.Session.WaitForText("Enter Filter"));
  ASSERT_TRUE(f.Session.SendText(wrong));
  ASSERT_TRUE(f.Session.SendKeys({"Enter"}));
  ASSERT_TRUE(f.Session.WaitUntil(
      [](const PaneScreen& s) {
        return s.Text(12, 11, 44) == " column 28: unknown key 'pex' (nearest: pe) " && s.At(12, 12).Bg == Ansi(4);
      },
      "the reason in the prompt's place"));
  ASSERT_TRUE(f.Session.SendKeys({"Space"}));  // leaves the notice: the text is there to correct
  ASSERT_TRUE(f.Session.WaitUntil([&](const PaneScreen& s) { return s.Text(12, 13, int(wrong.size())) == wrong; },
                                  "the filter as typed"));
  ASSERT_TRUE(f.Session.SendKeys({"Home"}));
  for (int i = 0; i < 27; ++i) ASSERT_TRUE(f.Session.SendKeys({"Right"}));
  ASSERT_TRUE(f.Session.SendKeys({"DC", "DC", "DC"}));
  ASSERT_TRUE(f.Session.SendText("price_to_earnings"));
  ASSERT_TRUE(f.Session.SendKeys({"Enter"}));
  const std::string two = "price_to_earnings > 15 and price_to_earnings < 100";
  EXPECT_TRUE(WaitForScreen(f.Session,
                            ListScreen(TitlesWithMark(6, "▲"), {AcmeRow, BankRow}, FirstRow, " Company 1 of 2 ",
                                       " Compare Companies: " + two + " ", 3),
                            "the two companies the filter keeps"));
}

// Enter opens the company's report; F7 there brings the list back with the
// bar where it was. A company of one period has no trend.
TEST(CompareE2ETest, EnterShowsTheReportAndF7ComesBackToTheSameRow) {
  Fixture f;
  ASSERT_TRUE(OpenTheList(f.Session));
  ASSERT_TRUE(f.Session.SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(f.Session.WaitUntil(
      [](const PaneScreen& s) { return s.Text(4, 3, 10) == "First Bank" && s.Contains("F7 To Return"); },
      "the report of First Bank"));
  // T does nothing here, so the F7 after it leaves the report.
  ASSERT_TRUE(f.Session.SendKeys({"t", "F7"}));
  EXPECT_TRUE(WaitForScreen(f.Session, ListScreen(TitlesWithMark(6, "▲"), ByFile, FirstRow + 1, " Company 2 of 5 "),
                            "the list, the bar on First Bank"));
}

// ACME's five periods: the report of the latest, T, its trend cell by cell,
// PgUp and PgDn through its periods, and T back to the report.
TEST(CompareE2ETest, TheTrendOfFivePeriodsCellByCellAndItsKeys) {
  Fixture f;
  ASSERT_TRUE(OpenTheList(f.Session));
  ASSERT_TRUE(f.Session.SendKeys({"Enter"}));
  ASSERT_TRUE(f.Session.WaitForText(" PgUp/PgDn: period 5 of 5   T: trend "));
  ASSERT_TRUE(f.Session.SendKeys({"t"}));

  const auto trend = [](const char* periods, const char* dates, std::size_t first) {
    PaneScreen screen = BlankScreen(Black);
    Put(screen, 1, 27, "Kestrova Version 2.50A Trend", Yellow, Black);
    Put(screen, 2, 3, "Acme Widgets", White, Black);
    Put(screen, 2, 31, "Ticker ", Yellow, Black);
    Put(screen, 2, 38, "ACME", White, Black);
    Put(screen, 2, 51, "Periods", Yellow, Black);
    Put(screen, 2, 61, periods, White, Black);
    Put(screen, 3, 1, dates, Yellow, Black);
    for (std::size_t r = 0; r < 21; ++r) {
      const std::string& row = WorkedYearsTrendRows[first + r];
      Put(screen, 4 + int(r), 1, row, White, Black);
      Put(screen, 4 + int(r), 1, row.substr(0, 10), Yellow, Black);
    }
    Put(screen, 25, 16, " PgUp/PgDn: periods   Up/Down: figures   T: report ", White, Black);
    return screen;
  };
  const char* latest = "           12/31/20  12/31/21  12/31/22  12/31/23    change         CAGR  trend";
  EXPECT_TRUE(WaitForScreen(f.Session, trend("2-5 of 5", latest, 0), "the trend of the latest four periods"));
  ASSERT_TRUE(f.Session.SendKeys({"PPage"}));
  EXPECT_TRUE(f.Session.WaitUntil(
      [](const PaneScreen& s) {
        return s.Text(2, 61, 8) == "1-4 of 5" &&
               s.Text(3, 1, 50) == "           12/31/19  12/31/20  12/31/21  12/31/22 " &&
               s.Text(4, 1, 50) == " Price        10.00     20.00     30.00     40.00 ";
      },
      "the periods one older"));
  ASSERT_TRUE(f.Session.SendKeys({"NPage", "Down", "Down", "Down", "Down", "Down"}));
  EXPECT_TRUE(WaitForScreen(f.Session, trend("2-5 of 5", latest, 5), "back on the latest, the last figures"));
  ASSERT_TRUE(f.Session.SendKeys({"T"}));
  ASSERT_TRUE(f.Session.WaitUntil(
      [](const PaneScreen& s) {
        return s.Contains("Kestrova Version 2.50A Report") && s.Contains(" PgUp/PgDn: period 5 of 5   T: trend ") &&
               !s.Contains("Trend");
      },
      "the report on its period again"));
  ASSERT_TRUE(f.Session.SendKeys({"F7"}));
  EXPECT_TRUE(WaitForScreen(f.Session, ListScreen(TitlesWithMark(6, "▲"), ByFile, FirstRow, " Company 1 of 5 "),
                            "the list, the bar on ACME"));
}
