#pragma once
// Screens as the tests expect them: built cell by cell in DOS colours, compared
// with what tmux shows as the eye sees it, and the program started at its menu.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tmux_session.h"

// The terminal's palette number for a DOS colour: red and blue trade places,
// and so do brown and cyan.
constexpr int Ansi(int dos) { return (dos & 0b1010) | ((dos & 1) << 2) | ((dos >> 2) & 1); }

// An 80x25 screen of blanks on a DOS background colour.
PaneScreen BlankScreen(int bg);
// Writes text from (row, col) in DOS colours; each code point takes one cell.
void Put(PaneScreen& screen, int row, int col, std::string_view text, int fg, int bg);

// A rectangle of cells, 1-based; the default is the whole screen.
struct Region {
  int Row = 1;
  int Col = 1;
  int Height = TmuxSession::Rows;
  int Width = TmuxSession::Cols;
};

// Alike to the eye: the same glyphs, backgrounds and attributes, and the same
// foreground wherever a glyph shows it (a blank's foreground cannot be seen).
bool LooksAlike(const PaneScreen& want, const PaneScreen& shown, const Region& region = {});
// The rows of the region whose glyphs or looks differ, wanted against shown.
std::string Differences(const PaneScreen& want, const PaneScreen& shown, const Region& region = {});

// Waits until the regions of the pane look like want; a time-out names the differences.
::testing::AssertionResult WaitForScreen(TmuxSession& session, const PaneScreen& want, std::string_view what,
                                         const std::vector<Region>& regions = {Region{}},
                                         TmuxSession::Duration timeout = TmuxSession::DefaultWait);

// Waits until ready holds on two captures in a row that are alike, so that a
// screen taken as a reference is not one tmux was still drawing.
::testing::AssertionResult WaitForSettledScreen(TmuxSession& session,
                                                const std::function<bool(const PaneScreen&)>& ready,
                                                std::string_view what, PaneScreen& settled);

// A notice in the place of the file-name prompt: yellow double frame on red,
// its text white on red, and the prompt's shadow beside and below it. A text
// too long for the prompt's 19 columns widens the window about its middle.
PaneScreen Notice(std::string_view text);
// The cells such a notice covers: its window and its shadow.
std::vector<Region> NoticeCells(std::string_view text);

// The command under the bar chosen, and baseName typed at its file-name prompt.
::testing::AssertionResult ChooseWithName(TmuxSession& session, std::string_view baseName);
// Types one field of an input screen after another, each ended with Enter,
// then answers the screen's question with answer, a tmux key name.
::testing::AssertionResult FillScreen(TmuxSession& session, const std::vector<std::string>& fields,
                                      const std::string& answer = "y");

// The main menu is up with its bar on item (1-6), and nothing lies over it.
bool ShowsMenuBarOn(const PaneScreen& screen, int item);

// Runs binary (after commandPrefix, such as a change of user), leaves the
// start-up notice with Enter and returns the settled main screen in mainScreen.
::testing::AssertionResult StartAtMainMenu(TmuxSession& session, PaneScreen& mainScreen,
                                           std::string_view commandPrefix = "",
                                           std::string_view binary = KESTROVA_BINARY);
