#pragma once
// Which rows of an import go to which data file, and what one file's rows
// may not be: more than it holds periods, or, added by the save rule, one
// period twice. Pure; where each file is found is import_files'.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imports/checked_rows.h"

// The rows of one data file: its periods, in input order.
struct ImportedFile {
  std::string Name;
  std::vector<std::size_t> Rows;  // in CheckedRows::Rows
};

// The files of checked's rows, fileOfRow giving each row's, in the order of
// their first rows. Adds to checked a file of more rows than a data file
// holds periods and, where the rows are added by the save rule, a period
// given twice for one file: the later row would silently take the earlier
// one's place.
std::vector<ImportedFile> GroupRowsByFile(std::string_view source, std::span<const std::string> fileOfRow, bool adding,
                                          CheckedRows& checked);
