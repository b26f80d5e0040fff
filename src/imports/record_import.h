#pragma once
// Reading records back from CSV (a header row, then one row per period) or
// JSON (an array of objects), as --export writes them and as a spreadsheet
// saves them, and checking every row. Pure: bytes in, checked rows or every
// problem out; the rows' files and their save are import_batch's.

#include <string_view>

#include "imports/checked_rows.h"
#include "imports/input_bytes.h"

// Reads the whole input, CSV or JSON by its first character, and checks each
// row: its columns, texts, numbers and file name. source names the input in
// the problems.
CheckedRows ReadImport(std::string_view source, const ByteSource& input);
CheckedRows ReadImport(std::string_view source, std::string_view content);
