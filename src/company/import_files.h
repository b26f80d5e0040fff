#pragma once
// Where imported rows become data files: the current directory, looked at
// once for the files the rows would replace, then written in one batch save.
// What is told, and where, is the command line's.

#include <csignal>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "company/record_import.h"

// Adds "SOURCE:LINE: file: NAME exists" to checked for each row whose data
// file is already in the current directory (a regular file, or a link to
// one, of a name that matches without regard to case).
void CheckNoneExist(std::string_view source, std::span<const ImportedRow> rows, CheckedRows& checked);

// Saves each row as its data file in the current directory, replacing the
// files that exist only when replace is given; stop, once set, ends the save
// before the first file is put in place, as SaveCompanyFiles does. Empty
// when every file was saved; otherwise what went wrong, in lines to tell,
// the files already in place among them.
std::vector<std::string> SaveImportedRows(std::string_view source, std::span<const ImportedRow> rows, bool replace,
                                          const volatile std::sig_atomic_t* stop = nullptr);
