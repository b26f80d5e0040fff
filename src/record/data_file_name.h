#pragma once
// The names of data files: the file BASE.KV a base name makes, which base
// names are usable, and the extension, matched in any letter case. Which
// file of a directory a name finds is the case-blind lookup's.

#include <optional>
#include <string>
#include <string_view>

// Every name the prompt gives goes into the file name unchanged, except that
// the program works in the current directory only (no '/'), and an empty base
// would name a hidden file that no listing shows. A NUL would cut it short.
bool UsableBaseName(std::string_view baseName);

// Why a name may not become a new file, in words that follow the name; none
// where it may. The program works in the current directory only (no '/'), a
// name beginning with '-' would later read as an option to the command line,
// and one beginning with '.' would be hidden from every listing ("." and ".."
// are no files at all). A NUL would cut the name short.
std::optional<std::string_view> WhyNoNewFile(std::string_view name);

// The name a save gives a new file of baseName: the base upper-cased, and
// ".KV" after it ("Acme" makes "ACME.KV").
std::string DataFileName(std::string_view baseName);

// Whether name ends in ".kv", in any letter case.
bool HasDataFileExtension(std::string_view name);
