// The real program in a terminal doing its main job: a company typed in is
// stored byte for byte, its report shows every figure in place, and the same
// report comes back from the file in a new run; a missing file and a failed
// save are told in a notice and the program goes on.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "any_user_binary.h"
#include "screen_expect.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr int Yellow = 14, White = 15, Black = 0;

// The figures of a company whose ratios are easy to work out by hand.
const std::vector<std::string> ScreenOne = {"Acme Widgets", "ACME", "12/31/89", "50",  "2",
                                            "10",           "200",  "25",       "400", "120"};
const std::vector<std::string> ScreenTwo = {"60",  "100", "160", "30", "40",
                                            "150", "50",  "10",  ""};  // "" keeps the preset 1

// The program started, and the bar moved to Retrieve File: that screen in onRetrieve.
::testing::AssertionResult StartAtRetrieveFile(TmuxSession& session, PaneScreen& onRetrieve) {
  PaneScreen mainScreen;
  if (auto started = StartAtMainMenu(session, mainScreen); !started) return started;
  if (auto moved = session.SendKeys({"Down"}); !moved) return moved;
  return WaitForSettledScreen(
      session, [](const PaneScreen& screen) { return ShowsMenuBarOn(screen, 2); }, "the bar on Retrieve File",
      onRetrieve);
}

// Enter Data from the bar on its item, through both input screens.
::testing::AssertionResult EnterWorkedExample(TmuxSession& session, std::string_view baseName) {
  if (auto named = ChooseWithName(session, baseName); !named) return named;
  if (auto first = session.WaitForText("Input Screen One"); !first) return first;
  if (auto filled = FillScreen(session, ScreenOne); !filled) return filled;
  // The first screen's question is cleared with it; the one awaited next is the second's.
  if (auto second = session.WaitUntil(
          [](const PaneScreen& screen) {
            return screen.Contains("Input Screen Two") && !screen.Contains("Is Everything OK");
          },
          "the second input screen");
      !second)
    return second;
  return FillScreen(session, ScreenTwo);
}

// The report of the worked example, figures worked out by hand. Positions are
// those of the report's window, one cell in from the screen's edge.
PaneScreen WorkedExampleReport() {
  PaneScreen screen = BlankScreen(Black);
  const auto at = [&](int x, int y, std::string_view text, int fg) { Put(screen, y + 1, x + 1, text, fg, Black); };
  at(18, 1, "   Kestrova Version 2.50A Report ", Yellow);
  at(2, 3, "Acme Widgets", White);
  at(30, 3, "Ticker ", Yellow);
  at(37, 3, "ACME", White);
  at(50, 3, "Data Date", Yellow);
  at(60, 3, "12/31/89", White);
  struct Line {
    int Y;
    const char* LeftLabel;
    int LeftX;  // only the market value does not start at column 30
    const char* LeftValue;
    const char* RightLabel;
    const char* RightValue;
  };
  const Line lines[] = {
      {7, "Current Price        ", 30, "50.00", "Price to Earnings     ", "20.00"},
      {8, "Current Dividend     ", 30, "2.00", "Price to Sales        ", "2.50"},
      {9, "Dividend Yield       ", 30, "4.00", "Price to Dividend     ", "25.00"},
      {10, "Earnings Yield       ", 30, "5.00", "Price to Book Value   ", "5.00"},
      {11, "Earnings per Share   ", 30, "2.50", "Dividend Payout Ratio ", "80.00"},
      {12, "Book Value Per Share ", 30, "10.00", "Sales Per Share       ", "20.00"},
      {15, "Profit Margin        ", 30, "12.50", "Return On Investments ", "6.25"},
      {16, "Current Ratio        ", 30, "2.00", "Return On Equity      ", "25.00"},
      {17, "Quick Ratio          ", 30, "1.33", "Avg Collection Period ", "54.00"},
      {18, "Fixed Asset Turnover ", 30, "1.25", "Total Asset Turnover  ", "0.50"},
      {19, "Market Value $mill   ", 22, "        0.00", "Reinvestment Rate     ", "5.00"},
      {20, "Inventory Turnover   ", 30, "5.00", "Times Interest Earned ", "5.00"},
      {21, "Debt To Total Assets ", 30, "37.50", "Debt To Equity        ", "150.00"},
  };
  for (const Line& line : lines) {
    at(1, line.Y, line.LeftLabel, Yellow);
    at(line.LeftX, line.Y, line.LeftValue, White);
    at(40, line.Y, line.RightLabel, Yellow);
    at(70, line.Y, line.RightValue, White);
  }
  at(1, 23, std::string(23, ' ') + "F7 To Return To Main Menu" + std::string(27, ' '), White);
  return screen;
}

// The six bytes of a value whose binary fraction fits 39 bits, as the format
// is documented: the exponent biased by 129, then the fraction below the
// leading 1, least significant byte first, with the sign in the top bit.
std::array<std::uint8_t, 6> Real6Bytes(double value) {
  std::array<std::uint8_t, 6> bytes{};
  if (value == 0) return bytes;
  double magnitude = std::fabs(value);
  int exponent = 0;
  while (magnitude >= 2) magnitude /= 2, ++exponent;
  while (magnitude < 1) magnitude *= 2, --exponent;
  std::uint64_t field = std::uint64_t((magnitude - 1) * 0x1p39);
  if (value < 0) field |= std::uint64_t(1) << 39;
  bytes[0] = std::uint8_t(129 + exponent);
  for (int i = 1; i <= 5; ++i) bytes[std::size_t(i)] = std::uint8_t(field >> (8 * (i - 1)));
  return bytes;
}

// A counted text: its length, its characters, and zeros up to its capacity.
std::string CountedBytes(std::string_view text, std::size_t capacity) {
  std::string bytes(1, char(text.size()));
  bytes += text;
  bytes.resize(capacity + 1, '\0');
  return bytes;
}

// The worked example, or one of its other periods: another date and total debt.
std::string WorkedExampleRecord(std::string_view date = "12/31/89", double totalDebt = 150) {
  std::string record = CountedBytes("Acme Widgets", 25) + CountedBytes("ACME", 5) + CountedBytes(date, 8);
  const double figures[] = {50, 2, 10, 200, 25, 400, 120, 60, 100, 160, 30, 40, totalDebt, 50, 10, 1};
  for (const double figure : figures)
    for (const std::uint8_t byte : Real6Bytes(figure)) record += char(byte);
  return record;
}

std::string Hex(std::string_view bytes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    out << (i % 16 == 0 ? (i ? "\n" : "") : " ") << pair;
  }
  return out.str();
}

std::string FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(CompanyE2ETest, EnteredCompanyIsStoredAndRetrievedInAnyCaseAsTheSameReport) {
  // The oracle for the file's numbers, against the documented encodings.
  const std::pair<double, std::array<std::uint8_t, 6>> documented[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},      {0.5, {0x80, 0, 0, 0, 0, 0}},       {100.0, {0x87, 0, 0, 0, 0, 0x48}},
      {12.75, {0x84, 0, 0, 0, 0, 0x4C}}, {1000.0, {0x8A, 0, 0, 0, 0, 0x7A}}, {-2.5, {0x82, 0, 0, 0, 0, 0xA0}}};
  for (const auto& [value, bytes] : documented) ASSERT_EQ(Real6Bytes(value), bytes) << value;

  TmuxSession session;
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(EnterWorkedExample(session, "acme"));
  const PaneScreen report = WorkedExampleReport();
  ASSERT_TRUE(WaitForScreen(session, report, "the report of the worked example"));
  const PaneScreen entered = session.Capture();

  EXPECT_EQ(FilesIn(session.WorkDir()), std::set<std::string>{"ACME.KV"});  // upper-cased, no temporary left
  const std::string stored = FileContent(session.WorkDir() + "/ACME.KV");
  ASSERT_EQ(WorkedExampleRecord().size(), 137u);
  EXPECT_EQ(Hex(stored), Hex(WorkedExampleRecord()));

  ASSERT_TRUE(session.SendKeys({"F7"}));
  ASSERT_TRUE(WaitForScreen(session, mainScreen, "the main menu as before Enter Data"));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);

  // A new run knows the company only from its file.
  PaneScreen onRetrieve;
  ASSERT_TRUE(StartAtRetrieveFile(session, onRetrieve));
  for (const char* name : {"Acme", "ACME"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ChooseWithName(session, name));
    ASSERT_TRUE(WaitForScreen(session, entered, "the report as Enter Data showed it"));
    ASSERT_TRUE(session.SendKeys({"F7"}));
    ASSERT_TRUE(WaitForScreen(session, onRetrieve, "the main menu as before Retrieve File"));
  }
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST(CompanyE2ETest, MissingFileIsToldForThreeAndAHalfSecondsWhileKeysWaitForTheMenu) {
  TmuxSession session;
  PaneScreen onRetrieve;
  ASSERT_TRUE(StartAtRetrieveFile(session, onRetrieve));
  ASSERT_TRUE(ChooseWithName(session, "nosuch"));

  ASSERT_TRUE(WaitForScreen(session, Notice(" File Not Found "), "the notice", NoticeCells(" File Not Found ")));
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.SendKeys({"Down"}));  // typed during the pause: for the menu
  ASSERT_TRUE(session.WaitUntil([](const PaneScreen& screen) { return !screen.Contains("File Not Found"); },
                                "the notice to go", 8s));
  const auto up = std::chrono::steady_clock::now() - shown;
  EXPECT_GE(up, 3300ms);
  EXPECT_LE(up, 5000ms);
  ASSERT_TRUE(session.WaitUntil([](const PaneScreen& screen) { return ShowsMenuBarOn(screen, 3); },
                                "the bar moved on to File Directory"));
  ASSERT_TRUE(session.SendKeys({"Up"}));
  EXPECT_TRUE(WaitForScreen(session, onRetrieve, "the main menu as before Retrieve File"));
}

TEST(CompanyE2ETest, FailedSaveIsToldAndTheProgramGoesOnWithTheTypedCompany) {
  // A directory the program may enter and read but not write. Root ignores the
  // permission bits, so then the program runs as an unprivileged user.
  TempDir directory;
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(directory.Path().c_str(), root ? 0755 : 0555), 0);
  const std::string asUser = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  const std::string binary = root ? BinaryForAnyUser() : KESTROVA_BINARY;
  ASSERT_FALSE(binary.empty()) << "no copy of the program for another user";

  TmuxOptions options;
  options.WorkDir = directory.Path();
  TmuxSession session(options);
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen, asUser, binary));
  ASSERT_TRUE(EnterWorkedExample(session, "acme"));
  ASSERT_TRUE(WaitForScreen(session, Notice(" File Not Saved "), "the notice", NoticeCells(" File Not Saved ")));
  ASSERT_TRUE(WaitForScreen(session, WorkedExampleReport(), "the report of the typed company", {Region{}}, 8s));
  ASSERT_TRUE(session.SendKeys({"F7"}));
  ASSERT_TRUE(WaitForScreen(session, mainScreen, "the main menu as before Enter Data"));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(session.Stderr(), "");
  EXPECT_TRUE(FilesIn(directory.Path()).empty());
}

// A file of three periods: the report starts at the current one and PgUp
// and PgDn step through the others, each with its date and its figures, the
// frame saying which is shown; a file of one period is reported as ever.
TEST(CompanyE2ETest, ReportStepsThroughTheFilesPeriodsWithPgUpAndPgDn) {
  TmuxSession session;
  const std::pair<const char*, double> periods[] = {{"12/31/21", 100}, {"12/31/22", 200}, {"12/31/23", 300}};
  {
    std::ofstream out(session.WorkDir() + "/ACME.KV", std::ios::binary);
    for (const auto& [date, debt] : periods) out << WorkedExampleRecord(date, debt);
    std::ofstream(session.WorkDir() + "/ONE.KV", std::ios::binary) << WorkedExampleRecord();
  }
  // The worked example's report with a period's date and debt ratios, and the frame's words.
  const auto reportOf = [&](int k) {
    PaneScreen screen = WorkedExampleReport();
    const auto& [date, debt] = periods[k - 1];
    Put(screen, 4, 61, date, White, Black);
    Put(screen, 22, 31, std::to_string(int(debt / 4)) + ".00", White, Black);  // of the assets of 400
    Put(screen, 22, 71, std::to_string(int(debt)) + ".00", White, Black);      // of the equity of 100
    Put(screen, 25, 23, " PgUp/PgDn: period " + std::to_string(k) + " of 3   T: trend ", White, Black);
    return screen;
  };
  PaneScreen onRetrieve;
  ASSERT_TRUE(StartAtRetrieveFile(session, onRetrieve));
  ASSERT_TRUE(ChooseWithName(session, "acme"));
  ASSERT_TRUE(WaitForScreen(session, reportOf(3), "the current period"));
  const std::pair<const char*, int> steps[] = {{"PPage", 2}, {"PPage", 1}, {"PPage", 1}, {"NPage", 2}};
  for (const auto& [key, shown] : steps) {
    SCOPED_TRACE(::testing::Message() << key << " to period " << shown);
    ASSERT_TRUE(session.SendKeys({key}));
    ASSERT_TRUE(WaitForScreen(session, reportOf(shown), "the period after the key"));
  }
  ASSERT_TRUE(session.SendKeys({"F7"}));
  ASSERT_TRUE(WaitForScreen(session, onRetrieve, "the main menu as before Retrieve File"));

  ASSERT_TRUE(ChooseWithName(session, "one"));
  ASSERT_TRUE(WaitForScreen(session, WorkedExampleReport(), "the one period's report, as ever"));
  ASSERT_TRUE(session.SendKeys({"PPage", "NPage", "F7"}));
  ASSERT_TRUE(WaitForScreen(session, onRetrieve, "the main menu as before Retrieve File"));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
}

// A stored company is corrected on screen: both screens start from its
// figures, in texts that fit their fields, and only the retyped figure
// changes in the file; the others keep their six bytes, the one shown
// rounded included.
TEST(CompanyE2ETest, EnterDataUnderAStoredNameStartsFromItsFiguresAndChangesOnlyTheRetypedOne) {
  const auto record = [](double dividend) {
    std::string bytes =
        CountedBytes("Consolidated Widgets Intl", 25) + CountedBytes("CWXYZ", 5) + CountedBytes("12/31/89", 8);
    // The price has nine digits for eight cells; the others are large, tiny, negative and zero.
    const double figures[] = {123456789, dividend, 0x1p70, 0x1p-100, -25, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const double figure : figures)
      for (const std::uint8_t byte : Real6Bytes(figure)) bytes += char(byte);
    return bytes;
  };
  TmuxSession session;
  {
    std::ofstream out(session.WorkDir() + "/BIG.KV", std::ios::binary);
    out << record(-0.125);
  }
  PaneScreen mainScreen;
  ASSERT_TRUE(StartAtMainMenu(session, mainScreen));
  ASSERT_TRUE(ChooseWithName(session, "big"));
  // Console column 20 is screen column 21; console row r is screen row r + 1.
  // The last field drawn is Current Assets, on row 22.
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) { return screen.Contains("Input Screen One") && screen.Text(22, 21, 2) == "0 "; },
      "the first input screen, filled"));
  const std::pair<int, std::string> screenOne[] = {
      {4, "Consolidated Widgets Intl"},
      {6, "CWXYZ"},
      {8, "12/31/89"},
      {10, "1.235E+8"},
      {12, "-0.125  "},
      {18, "-25     "},
      {20, "0       "},
  };
  const PaneScreen one = session.Capture();
  for (const auto& [row, text] : screenOne) EXPECT_EQ(one.Text(row, 21, int(text.size())), text) << "row " << row;

  // Only the dividend retyped; Enter leaves every other field as it stands.
  ASSERT_TRUE(session.SendKeys({"Enter", "Enter", "Enter", "Enter", "C-DC"}));
  ASSERT_TRUE(session.SendText("3"));
  ASSERT_TRUE(session.SendKeys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"}));
  ASSERT_TRUE(session.WaitForText("Is Everything OK ? (y/n)"));
  ASSERT_TRUE(session.SendText("y"));
  ASSERT_TRUE(session.WaitUntil(
      [](const PaneScreen& screen) {
        return screen.Contains("Input Screen Two") && !screen.Contains("Is Everything OK") &&
               screen.Text(4, 33, 3) == "60 " && screen.Text(20, 33, 2) == "1 ";
      },
      "the second input screen, its current liabilities and preferred stock as stored"));
  ASSERT_TRUE(FillScreen(session, std::vector<std::string>(9, "")));
  ASSERT_TRUE(session.WaitForText("F7 To Return To Main Menu"));
  EXPECT_EQ(Hex(FileContent(session.WorkDir() + "/BIG.KV")), Hex(record(3)));
  ASSERT_TRUE(session.SendKeys({"F7"}));
  ASSERT_TRUE(WaitForScreen(session, mainScreen, "the main menu as before Enter Data"));
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
}

}  // namespace
