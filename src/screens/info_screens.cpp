/*
 * Puts a fixed table of text lines on a full-screen window, waits for a key press and takes the
 * window away again. Both public functions hand their own table to one shared routine, so layout,
 * colours and key handling are the same for the two. Nothing is kept between calls, and the window
 * opened here is also closed here, so the window stack ends as it began.
 */
#include "screens/info_screens.h"

#include <span>
#include <string>

#include "screen/console.h"
#include "screen/window_stack.h"

namespace {

// One line and the window row it goes on. Rows without an entry are left as the opened window has
// them, which makes the gaps between paragraphs; row 24 belongs to the key prompt.
struct InfoLine {
  int Row;
  const char* Text;
};

// A made-up postal address: where the envelope goes, and where support by mail is had.
constexpr const char* ContactLine = "Kestrova Software, P.O. Box 2650, Larkspur Falls, MN 55999";

constexpr InfoLine StartupNoticeLines[] = {
    {2, "This program was written for Stock Market Investors. The program preforms"},
    {3, "basic fundamental analysis for stocks."},
    {13, "I make no promise of the reliabality of this program or its performance or"},
    {14, "fitness for any peticular use. The author will not be held liable for the"},
    {15, "use or missuse of this program. Although I have made a reasonable effort"},
    {16, "to make sure this program is bug free, I make no such promise."},
    {18, "Now that that is behind us I hope Kestrova is usefull to everyone"},
    {19, "who uses this program. Any comments or questions are most welcome. Send a"},
    {20, "self addressed stamped envelope to:"},
    {22, ContactLine},
};

constexpr InfoLine ProgramInfoLines[] = {
    {2, "Kestrova is a program for Fundamental Analysis of Stocks. To use"},
    {3, "the program just pick Enter Data, pick a file name for your data, and enter"},
    {4, "the asked for numbers. The program calculates all the ratios and displays"},
    {5, "the results. At this point you return to the main menu. To Retrieve a file"},
    {6, "just enter the file name and the calculations are displayed."},
    {8, "If you have any questions please read the program documentation file."},
    {12, "I make no promise of the reliablity of this program or its performance or"},
    {13, "fitness for any particular use. The author will not be held liable for the"},
    {14, "use or misuse of this program. Although I have made a reasonable effort"},
    {15, "to make sure this program is bug free, I make no such promise."},
    {17, "Support for this program is available by mail or BBS. More information on"},
    {18, "support options are listed in the program documentation."},
    {22, ContactLine},
};

// Every line covers 75 cells, so a shorter one still blanks a longer one's.
constexpr std::size_t LineWidth = 75;

void ShowInfoScreen(std::span<const InfoLine> lines) {
  HideCursor();
  OpenWindow(1, 1, 25, 80, MakeAttr(15, 1), MakeAttr(14, 1), 2, 0, 0, 1);
  WriteWindowTitle(2, MakeAttr(15, 1), " Kestrova Version " KESTROVA_VERSION " ");
  for (const InfoLine& line : lines) {
    std::string text = line.Text;
    // Pads, but would also cut: the 38 characters of "basic fundamental analysis for stocks." get
    // 37 blanks, while a text of 80 would lose its last five.
    text.resize(LineWidth, ' ');
    WriteInWindow(line.Row, 2, text);
  }
  WriteCenteredInWindow(24, "< Press Any Key To Continue >");
  // Taking the key press whole keeps the second code of an extended key from reaching the menu
  // that reads next.
  WaitKeyPress();
  CloseWindow();
  HideCursor();
}

}  // namespace

void ShowStartupNotice() { ShowInfoScreen(StartupNoticeLines); }

void ShowProgramInfo() { ShowInfoScreen(ProgramInfoLines); }
