#pragma once
// The backend on the real terminal, through ncursesw: the changed cells at each
// wait, keys, pauses and putting the terminal back on every way out. Its
// colours and glyphs and its signals are parts of their own; together they are
// the only code that sees curses, and the console above knows none of this.

#include <memory>
#include <string>

#include "screen/backend.h"

// The terminal on standard input and output, set up for the program; nullptr
// and a one-line reason in error when there is no usable terminal.
std::unique_ptr<Backend> OpenTerminal(std::string& error);
