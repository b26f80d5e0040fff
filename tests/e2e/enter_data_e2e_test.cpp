// Enter Data in a terminal as a new user types: a year in four digits, a way
// out at either question, numbers with separators and scales (and the ones
// refused, naming their field), and a damaged file under the typed name.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "record/company_file.h"
#include "screen_expect.h"

namespace {

using namespace std::chrono_literals;

// A company whose fields each hold a text of their own, typed as given.
const std::vector<std::string> BoltScreenOne = {"Bolt Tools", "BOLT", "6/30/99", "12",  "1",
                                                "5",          "80",   "9",       "150", "60"};
const std::vector<std::string> BoltScreenTwo = {"30", "70", "90", "20", "15", "40", "14", "3", ""};

// Screen row and column of a field: console row + 1, console column + 1.
constexpr int ScreenOneCol = 21, ScreenTwoCol = 33;

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

::testing::AssertionResult AtInputScreenTwo(TmuxSession& session) {
  // The first screen's question is cleared with it; the one awaited next is the second's.
  return session.WaitUntil(
      [](const PaneScreen& screen) {
        return screen.Contains("Input Screen Two") && !screen.Contains("Is Everything OK");
      },
      "the second input screen");
}

::testing::AssertionResult AtReport(TmuxSession& session) {
  return session.WaitForText("F7 To Return To Main Menu", 10s);
}

// The program started (its main screen in mainScreen), and Enter Data chosen
// with baseName typed at the prompt.
::testing::AssertionResult StartEnterData(TmuxSession& session, PaneScreen& mainScreen, std::string_view baseName) {
  if (auto started = StartAtMainMenu(session, mainScreen); !started) return started;
  return ChooseWithName(session, baseName);
}

// F7 from the report to the main menu as it was, and Q: the program ends well.
::testing::AssertionResult ReportLeftAndProgramQuit(TmuxSession& session, const PaneScreen& mainScreen) {
  if (auto left = session.SendKeys({"F7"}); !left) return left;
  if (auto menu = WaitForScreen(session, mainScreen, "the main menu as before Enter Data"); !menu) return menu;
  if (auto quit = session.SendKeys({"q"}); !quit) return quit;
  if (auto ended = session.WaitForExit(); !ended) return ended;
  if (session.ExitCode() != 0) return ::testing::AssertionFailure() << "exit code " << session.ExitCode().value_or(-1);
  return ::testing::AssertionSuccess();
}

// The stored company, or a failure naming why there is none.
::testing::AssertionResult Stored(const TmuxSession& session, const std::string& baseName, CompanyRecord& record) {
  const Result<CompanyRecord> read = ReadCompanyFile(session.WorkDir(), baseName);
  if (!read.Ok()) return ::testing::AssertionFailure() << baseName << " cannot be read: " << read.Error.What;
  record = read.Value;
  return ::testing::AssertionSuccess();
}

TEST(EnterDataE2ETest, YearOfFourDigitsShowsWholeAndIsStoredAsMonthDayAndTwoDigits) {
  TmuxSession session;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartEnterData(session, mainScreen, "bolt"));
  ASSERT_TRUE(session.WaitForText("Input Screen One"));
  ASSERT_TRUE(session.SendText("Bolt Tools"));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  ASSERT_TRUE(session.SendText("BOLT"));
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  ASSERT_TRUE(session.SendText("12/31/2019"));
  // All ten characters stand in the field, none overwritten by the next.
  ASSERT_TRUE(
      session.WaitUntil([](const PaneScreen& screen) { return screen.Text(8, ScreenOneCol, 11) == "12/31/2019 "; },
                        "the whole date in the Data Date field"));
  std::vector<std::string> rest(BoltScreenOne.begin() + 3, BoltScreenOne.end());
  rest.insert(rest.begin(), "");  // Enter leaves the full date field
  ASSERT_TRUE(FillScreen(session, rest));
  ASSERT_TRUE(AtInputScreenTwo(session));
  ASSERT_TRUE(FillScreen(session, BoltScreenTwo));
  ASSERT_TRUE(AtReport(session));
  EXPECT_EQ(session.Capture().Text(4, 61, 9), "12/31/19 ");  // the report's Data Date
  CompanyRecord stored;
  ASSERT_TRUE(Stored(session, "BOLT", stored));
  EXPECT_EQ(stored.DataDate.View(), "12/31/19");
  EXPECT_TRUE(ReportLeftAndProgramQuit(session, mainScreen));
}

// Esc at the question of either screen: back at the main menu, the bar on
// Enter Data and the screen as before, and no file written.
TEST(EnterDataE2ETest, EscAtEitherQuestionReturnsToTheMenuWithNothingSaved) {
  TmuxSession session;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));

  ASSERT_TRUE(ChooseWithName(session, "bolt"));
  ASSERT_TRUE(session.WaitForText("Input Screen One"));
  ASSERT_TRUE(FillScreen(session, BoltScreenOne, "Escape"));
  ASSERT_TRUE(WaitForScreen(session, mainScreen, "the main menu after Esc on screen one"));

  ASSERT_TRUE(ChooseWithName(session, "bolt"));
  ASSERT_TRUE(session.WaitForText("Input Screen One"));
  ASSERT_TRUE(FillScreen(session, BoltScreenOne));
  ASSERT_TRUE(AtInputScreenTwo(session));
  ASSERT_TRUE(FillScreen(session, BoltScreenTwo, "Escape"));
  ASSERT_TRUE(WaitForScreen(session, mainScreen, "the main menu after Esc on screen two"));

  EXPECT_TRUE(FilesIn(session.WorkDir()).empty());
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
}

// A field that is no number is refused at its screen's question in a notice
// that names it; a key ends the notice, the field is corrected, and the
// numbers written with separators and scales are stored as the whole numbers
// they name.
TEST(EnterDataE2ETest, NumbersAsPeopleWriteThemAreStoredAndOthersRefusedNamingTheField) {
  TmuxSession session;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartEnterData(session, mainScreen, "bolt"));
  ASSERT_TRUE(session.WaitForText("Input Screen One"));

  std::vector<std::string> one = BoltScreenOne;
  one[4] = "1,23";      // Dividend: a separator out of place
  one[5] = "211,915M";  // Shares Outstanding
  ASSERT_TRUE(FillScreen(session, one));
  const std::string dividend = " Not A Number: Dividend ";
  ASSERT_TRUE(WaitForScreen(session, Notice(dividend), "the notice naming the dividend", NoticeCells(dividend)));
  ASSERT_TRUE(session.SendText("x"));  // ends the notice, and is not typed
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) {
        return !screen.Contains("Not A Number") && screen.Text(12, ScreenOneCol, 8) == "1,23    ";
      },
      "the dividend's field again, as it was typed"));
  ASSERT_TRUE(session.SendKeys({"C-DC"}));
  ASSERT_TRUE(FillScreen(session, {"1.2345K", "", "", "", "", ""}));
  ASSERT_TRUE(AtInputScreenTwo(session));

  std::vector<std::string> two = BoltScreenTwo;
  two[0] = "383,285,000,000";  // Current Liabilities
  two[4] = "12,5";             // Inventory: a decimal comma
  two[5] = "2.5B";             // Total Debt
  ASSERT_TRUE(FillScreen(session, two));
  const std::string inventory = " Not A Number: Inventory ";
  ASSERT_TRUE(WaitForScreen(session, Notice(inventory), "the notice naming the inventory", NoticeCells(inventory)));
  ASSERT_TRUE(session.SendKeys({"Down"}));  // an extended key ends it whole
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) {
        return !screen.Contains("Not A Number") && screen.Text(12, ScreenTwoCol, 5) == "12,5 ";
      },
      "the inventory's field again"));
  ASSERT_TRUE(session.SendKeys({"C-DC"}));
  ASSERT_TRUE(FillScreen(session, {"15", "", "", "", ""}));
  ASSERT_TRUE(AtReport(session));

  CompanyRecord stored;
  ASSERT_TRUE(Stored(session, "BOLT", stored));
  EXPECT_EQ(stored.Dividend, 1234.5);
  EXPECT_EQ(stored.SharesOutstanding, 211915000000.0);
  EXPECT_EQ(stored.CurrentLiabilities, 383285000000.0);
  EXPECT_EQ(stored.Inventory, 15);
  EXPECT_EQ(stored.TotalDebt, 2500000000.0);
  EXPECT_TRUE(ReportLeftAndProgramQuit(session, mainScreen));
}

// A damaged file under the name typed is told at the prompt as Retrieve File
// tells it; the screens start empty, and the save is refused and told, the
// file keeping every byte, while the typed company is still reported.
TEST(EnterDataE2ETest, DamagedFileIsToldAtThePromptAndNotReplacedBySave) {
  TmuxSession session;
  const std::string damaged = std::string(137, '\0') + "x";
  std::ofstream(session.WorkDir() + "/ODD.KV", std::ios::binary) << damaged;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartEnterData(session, mainScreen, "odd"));
  ASSERT_TRUE(
      WaitForScreen(session, Notice(" Bad Data File "), "the notice at the prompt", NoticeCells(" Bad Data File ")));
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) {
        return screen.Contains("Input Screen One") && screen.Text(4, ScreenOneCol, 25) == std::string(25, ' ');
      },
      "the first input screen, empty"));
  ASSERT_TRUE(FillScreen(session, BoltScreenOne));
  ASSERT_TRUE(AtInputScreenTwo(session));
  ASSERT_TRUE(FillScreen(session, BoltScreenTwo));
  ASSERT_TRUE(WaitForScreen(session, Notice(" File Not Saved "), "the save refused", NoticeCells(" File Not Saved ")));
  ASSERT_TRUE(AtReport(session));
  std::ifstream in(session.WorkDir() + "/ODD.KV", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  EXPECT_TRUE(ReportLeftAndProgramQuit(session, mainScreen));
}

}  // namespace
