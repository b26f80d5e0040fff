#pragma once
// How a cell looks on this terminal: the colours it can show, chosen once at
// start-up, and the glyph of each code for its locale. Part of the terminal
// backend; only its .cpp files see curses.

#include "screen/grid.h"

// After the terminal library has started: picks the palette (none under
// NO_COLOR or without colours) and the glyphs (Unicode or the line-drawing set).
void SetUpColoursAndGlyphs();
// Colours the terminal shows for us: 0 for none, else its colour count.
int ColourCount();
// A string capability of the terminal, or nullptr when it has none.
const char* TerminfoString(const char* name);

// Hands cell to the terminal library for screen cell (x, y), 0-based.
void PutCellAt(int x, int y, Cell cell);
