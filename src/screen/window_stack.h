#pragma once
// Framed, stacked windows over the console grid that give back the cells
// beneath when they close, and the positioned writes. Positions here are
// absolute screen cells, (row, column), 1-based.

#include <string_view>

#include "screen/window_record.h"

Attr MakeAttr(int fg, int bg);

// Once after the console's start-up: level 0 of the console's WindowStack
// takes its attribute and cursor; its ExplodeDelay becomes 500.
void InitWindows();
// The passes an exploding window waits between two of its growth steps, from
// the next window that explodes on.
void SetExplodeDelay(int passes);
const WindowRecord& TopWindow();
int OpenWindowCount();  // windows above level 0

void OpenWindow(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle, Attr shadowAttr,
                int shadowType, int explode);
void CloseWindow();
// Draws like OpenWindow and changes nothing else: no save, no push, no console window.
void DrawBox(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle, Attr shadowAttr,
             int shadowType, int explode);

void WriteAt(int row, int col, std::string_view text, Attr attr);
// Positions 1-3 on the top frame line, 4-6 on the bottom one: left, centred, right.
void WriteWindowTitle(int position, Attr attr, std::string_view text);
void WriteInWindow(int row, int col, std::string_view text);
void WriteCentered(int row, int colFrom, int colTo, std::string_view text, Attr attr);
void WriteCenteredInWindow(int row, std::string_view text);
void FillArea(int row, int col, int height, int width, char ch, Attr attr);
void SetAreaAttr(int row, int col, int height, int width, Attr attr);

// 0 MONO, 1 CGA, 2 EGA, 3 MCGA, 4 VGA, from what the terminal can show.
int DetectAdapter();
void HideCursor();
void ShowCursor();
