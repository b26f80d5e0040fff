#pragma once
// Where imported rows become data files: the current directory, looked at
// once for the files the rows would replace, then written in one batch save.
// What is told, and where, is the command line's.

#include <csignal>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "company/data_file.h"
#include "company/record_import.h"

// Adds "SOURCE:LINE: file: NAME exists" to checked for each row whose data
// file is already in the current directory (a regular file, or a link to
// one, of a name that matches without regard to case).
void CheckNoneExist(std::string_view source, std::span<const ImportedRow> rows, CheckedRows& checked);

struct ImportedFiles {
  std::vector<SavedFile> Saved;      // when all were saved: each file, in row order
  std::vector<std::string> Failure;  // otherwise what went wrong, in lines to tell
};

// Saves the rows into their data files in the current directory, rows next
// to each other that name one file as that file's periods, in their order,
// by mode; stop, once set, ends the save before the first file is put in
// place, as SaveCompanyFiles does. On failure the lines name the files
// already in place.
ImportedFiles SaveImportedRows(std::string_view source, std::span<const ImportedRow> rows, SaveMode mode,
                               const volatile std::sig_atomic_t* stop = nullptr);
