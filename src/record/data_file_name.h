#pragma once
// The names of data files: the file BASE.KV a base name makes, which base
// names are usable, and the extension, matched in any letter case. Which
// file of a directory a name finds is the case-blind lookup's.

#include <string>
#include <string_view>

// Every name the prompt gives goes into the file name unchanged, except that
// the program works in the current directory only (no '/'), and an empty base
// would name a hidden file that no listing shows. A NUL would cut it short.
bool UsableBaseName(std::string_view baseName);

// The name a save gives a new file of baseName: the base upper-cased, and
// ".KV" after it ("Acme" makes "ACME.KV").
std::string DataFileName(std::string_view baseName);

// Whether name ends in ".kv", in any letter case.
bool HasDataFileExtension(std::string_view name);
