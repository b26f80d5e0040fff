#pragma once
// The directory search of the current directory by a "*.EXT" pattern: one
// search at a time, which reads the directory only as far as each step needs.
// What the names are shown with is left to the file directory screen.

#include <string>
#include <string_view>

// The SearchStatus once no further file matches.
constexpr int NoMoreFiles = 18;

// Starts a new search (ending any earlier one) and looks for its first file.
// Only ordinary, non-hidden files whose name is a base of 1 to 8 characters
// plus "." and the pattern's extension, in any letter case, are found; a link
// counts as the file it leads to. attr is the archive attribute (32) the
// program asks with: ordinary files are all this search ever yields.
void FindFirstFile(std::string_view pattern, int attr);
// Looks for the next file of the search, in directory order.
void FindNextFile();
// 0 when the last step found a file; nonzero when none is left or the
// directory could not be read. The search's directory is closed by then.
int SearchStatus();
// The name the last successful step found, spelled as on disk.
const std::string& FoundName();
// Ends the search and closes its directory; the next step starts afresh.
void EndSearch();
