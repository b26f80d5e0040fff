/*
 * Checks a paged listing of the data files in the current directory: which files appear, in what
 * order, and the window around them. ListDataFiles writes into a window the test opens first,
 * while ShowFileDirectory opens and closes its own. To look at one page, a test scripts just
 * enough keys to reach it; the next key wait throws OutOfScriptedKeys and leaves that page on the
 * presented grid. Grid positions count from 0 with x first, whereas OpenWindow and FillArea count
 * from 1 with the row first.
 */
#include "screens/file_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "screen/console.h"
#include "screen/window_stack.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"

namespace {

// The names are relative, so the caller needs its TempDir in place first. Three digits keep name
// order equal to number order up to F999.KV.
void MakeDataFiles(int count) {
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.KV", i);
    std::ofstream(name) << "x";
  }
}

// The console window of the directory window is screen rows 2-23, columns 2-78.
std::string Text(const Grid& g, int x, int y, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s += static_cast<char>(g.At(x + i, y).Ch);
  return s;
}

struct Page {
  std::vector<std::pair<int, int>> NamedCells;  // (console column, row) of each name
  std::string Prompt;
};

// Only the first cell of each of the 5 by 21 slots is tested, so a name counts if it does not
// start with a blank. Cells are gathered column by column, the order PagesOfNames relies on.
Page Read(const Grid& g) {
  Page p;
  for (int column = 1; column <= 61; column += 15)
    for (int row = 1; row <= 21; ++row)
      if (g.At(column, row).Ch != ' ') p.NamedCells.emplace_back(column, row);
  p.Prompt = Text(g, 1, 22, 25);
  return p;
}

}  // namespace

TEST(FileDirectoryTest, PagesOfNames) {
  struct Case {
    int files;
    std::vector<std::size_t> namesPerPage;
    std::vector<std::string> prompts;
  };
  const std::string more = " Press any key for more  ", last = "Press any key to continue";
  const Case cases[] = {
      {21, {21}, {last}},
      {22, {22}, {last}},
      {105, {105}, {last}},
      {106, {105, 1}, {more, last}},
      {211, {105, 105, 1}, {more, more, last}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    TempDir dir;
    MakeDataFiles(c.files);
    for (std::size_t page = 0; page < c.namesPerPage.size(); ++page) {
      SCOPED_TRACE(page);
      // Each page is reached by a new listing from the start: for the second page of 106 files,
      // one key turns the first page and the run stops at the prompt below the single remaining
      // name.
      HeadlessConsole console;
      OpenWindow(1, 1, 24, 79, MakeAttr(1, 7), MakeAttr(0, 7), 2, 0, 0, 0);
      for (std::size_t k = 0; k < page; ++k) console.ScriptKeys({Key::Up});  // an arrow is one key press
      EXPECT_THROW(ListDataFiles(), OutOfScriptedKeys);
      const Page p = Read(console.Device().Presented);
      EXPECT_EQ(p.NamedCells.size(), c.namesPerPage[page]);
      EXPECT_EQ(p.Prompt, c.prompts[page]);
      // Names fill a column of 21 before the next one begins.
      for (std::size_t i = 0; i < p.NamedCells.size(); ++i) {
        // Index 21 opens the second column at (16, 1), and index 104 is the last slot, (61, 21).
        EXPECT_EQ(p.NamedCells[i].first, 1 + 15 * static_cast<int>(i / 21));
        EXPECT_EQ(p.NamedCells[i].second, 1 + static_cast<int>(i % 21));
      }
    }
  }
}

TEST(FileDirectoryTest, OnlyDataFilesAreListed) {
  // Two names may pass. The ending matches in either case, but a leading dot, an eleven-letter
  // stem, another ending or being a directory keeps an entry out.
  TempDir dir;
  std::ofstream("lower.kv") << "x";
  std::ofstream("Mixed.Kv") << "x";
  std::ofstream(".hidden.kv") << "x";
  std::ofstream("toolongname.kv") << "x";
  std::ofstream("notes.txt") << "x";
  ::mkdir("X.KV", 0755);
  HeadlessConsole console;
  OpenWindow(1, 1, 24, 79, MakeAttr(1, 7), MakeAttr(0, 7), 2, 0, 0, 0);
  EXPECT_THROW(ListDataFiles(), OutOfScriptedKeys);
  const Grid& g = console.Device().Presented;
  std::set<std::string> listed = {Text(g, 1, 1, 8), Text(g, 1, 2, 8)};
  EXPECT_EQ(listed, (std::set<std::string>{"lower.kv", "Mixed.Kv"}));
  EXPECT_EQ(Text(g, 1, 3, 8), "        ");
  EXPECT_EQ(g.At(1, 1).A, 0x71);  // blue on light grey
}

TEST(FileDirectoryTest, NamesAreShownAsUtf8OneCellPerCharacter) {
  TempDir dir;
  std::ofstream("caf\xc3\xa9.kv") << "x";  // e acute is in the code page
  // The literal is split because the b would otherwise be read as a further digit of the hex
  // escape before it.
  std::ofstream(
      "a\xe2\x82\xac"
      "b.kv")
      << "x";                           // the euro sign is not
  std::ofstream("bad\xff.kv") << "x";   // not UTF-8 at all
  std::ofstream("\xc0\xa1.kv") << "x";  // an overlong form of '!'
  HeadlessConsole console;
  OpenWindow(1, 1, 24, 79, MakeAttr(1, 7), MakeAttr(0, 7), 2, 0, 0, 0);
  EXPECT_THROW(ListDataFiles(), OutOfScriptedKeys);
  const Grid& g = console.Device().Presented;
  std::set<std::string> listed;
  for (int row = 1; row <= 4; ++row) listed.insert(Text(g, 1, row, 9));
  // A valid character outside the code page becomes one question mark whatever its byte count,
  // while an invalid byte gets one of its own, so the overlong pair shows as two.
  EXPECT_EQ(listed, (std::set<std::string>{"caf\x82.kv  ", "a?b.kv   ", "bad?.kv  ", "??.kv    "}));
}

TEST(FileDirectoryTest, EmptyDirectoryOpensAndClosesWithoutAKey) {
  TempDir dir;
  HeadlessConsole console;  // no keys: a key wait would throw
  FillArea(1, 1, 25, 80, '.', 0x13);
  const Grid before = console.Snapshot();
  ShowFileDirectory();
  EXPECT_EQ(console.Snapshot(), before);
  EXPECT_EQ(console.ExplodeSteps().size(), 13U);  // it still grew
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST(FileDirectoryTest, WindowLeavesRowTwentyFiveAndColumnEighty) {
  TempDir dir;
  MakeDataFiles(1);
  HeadlessConsole console;
  FillArea(1, 1, 25, 80, '.', 0x13);
  console.ScriptKeys({Key::Down});
  ShowFileDirectory();
  // The presented grid still shows the open window after ShowFileDirectory has returned; 201 and
  // 188 are its double-line corners at column 1, row 1 and column 79, row 24.
  const Grid& g = console.Device().Presented;
  EXPECT_EQ(g.At(0, 0).Ch, 201);
  EXPECT_EQ(g.At(78, 23).Ch, 188);
  EXPECT_EQ(g.At(79, 5).Ch, '.');
  EXPECT_EQ(g.At(10, 24).Ch, '.');
  EXPECT_EQ(Text(g, 1, 1, 7), "F001.KV");
  EXPECT_FALSE(console.State().PendingScan.has_value());
}

TEST(FileDirectoryTest, NamesRunInNameOrderIgnoringCaseAcrossPages) {
  TempDir dir;
  // 130 names, every other one in lower case, made last to first: neither
  // the directory's order nor a case-sensitive sort gives the wanted one.
  std::vector<std::string> wanted;
  for (int i = 0; i < 130; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "N%03d.KV" : "n%03d.kv", i);
    wanted.emplace_back(name);
  }
  // Both spellings must exist as separate files, so this needs a case-sensitive file system. The
  // 131 names fill one page of 105 and leave 26 for the second.
  wanted.insert(wanted.begin() + 3, "n002.KV");  // equal to N002.KV but for case: after it
  for (auto name = wanted.rbegin(); name != wanted.rend(); ++name) std::ofstream(*name) << "x";

  std::vector<std::string> shown;
  for (int page = 0; page < 2; ++page) {
    HeadlessConsole console;
    OpenWindow(1, 1, 24, 79, MakeAttr(1, 7), MakeAttr(0, 7), 2, 0, 0, 0);
    for (int k = 0; k < page; ++k) console.ScriptKeys({' '});
    EXPECT_THROW(ListDataFiles(), OutOfScriptedKeys);
    const Grid& g = console.Device().Presented;
    for (int column = 1; column <= 61; column += 15)
      for (int row = 1; row <= 21; ++row)
        if (const std::string name = Text(g, column, row, 7); name != "       ") shown.push_back(name);
  }
  EXPECT_EQ(shown, wanted);
}
