#pragma once
// Where imported rows become data files: the current directory, looked at
// once for the files the rows name, then written in one batch save.
// What is told, and where, is the command line's.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "company/data_file.h"
#include "company/record_import.h"

// The data file in the current directory that each of checked's rows goes
// to, one for each row: the regular file of exactly its name; or else one
// whose name matches it without regard to case, unless a row gives that very
// name with its extension (a backup of ACME.KV and acme.kv restores two
// files); or else a new file of its name. A link counts as the file it leads
// to. For New, adds "SOURCE:LINE: file: NAME exists" to checked for each that
// exists, at its first row.
std::vector<std::string> FindImportTargets(std::string_view source, SaveMode mode, CheckedRows& checked);

// Saves each of files, whose rows must have no problem, in the current
// directory: its rows become its periods in their order, or for Add each is
// added by the save rule. Empty when every file was saved; otherwise what
// went wrong, in lines to tell, the files already in place among them.
std::vector<std::string> SaveImportedFiles(std::string_view source, const CheckedRows& checked,
                                           std::span<const ImportedFile> files, SaveMode mode);
