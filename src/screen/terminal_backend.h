#pragma once
// The backend on the real terminal, through ncursesw: the changed cells at each
// wait, keys, pauses, signals and putting the terminal back on every way out.
// The only module that sees curses; the console above it knows none of this.

#include <memory>
#include <string>

#include "screen/backend.h"

// The terminal on standard input and output, set up for the program; nullptr
// and a one-line reason in error when there is no usable terminal.
std::unique_ptr<Backend> OpenTerminal(std::string& error);
