#pragma once
// The process's side of the command line's output: its descriptors as the
// sinks of CommandStreams, the terminal standard output goes to, and the
// user's locale. Only the run of a real process asks them.

#include <cstddef>
#include <string_view>

// Writes all of text to fd, through short writes and interruptions: 0, or
// the errno of the write that failed.
int WriteAll(int fd, std::string_view text);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool UserLocaleIsUtf8();

// The columns of the terminal standard output goes to; 0 when it is no
// terminal (a pipe or a file).
std::size_t TerminalColumns();
