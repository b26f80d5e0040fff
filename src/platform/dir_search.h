#pragma once
// The directory search of the current directory by a "*.EXT" pattern: one
// search at a time, which yields the names that match in name order, letter
// case ignored, reading the directory a batch of names at a time. What the
// names are shown with is left to the file directory screen.

#include <string>
#include <string_view>

// The SearchStatus once no further file matches.
constexpr int NoMoreFiles = 18;

// Whether name is one the search by "*" + extension finds (extension with its
// dot): a base of 1 to 8 characters, not hidden, and the extension in any
// letter case. Whether it is an ordinary file is not asked.
bool MatchesSearch(std::string_view name, std::string_view extension);

// Starts a new search (ending any earlier one) and looks for its first file.
// Only ordinary, non-hidden files whose name is a base of 1 to 8 characters
// plus "." and the pattern's extension of at most 3 characters, in any letter
// case, are found; a link counts as the file it leads to. attr is the archive
// attribute (32) the program asks with: ordinary files are all this search
// ever yields. The directory is never held open between two steps.
void FindFirstFile(std::string_view pattern, int attr);
// Looks for the next file of the search: names in the order of
// LessIgnoringCase, so "acme.kv" and "ACME.KV" sit together.
void FindNextFile();
// 0 when the last step found a file; nonzero when none is left or the
// directory could not be read.
int SearchStatus();
// The name the last successful step found, spelled as on disk.
const std::string& FoundName();
// Ends the search; the next step starts afresh.
void EndSearch();
