#pragma once
// Records from CSV: a header row naming the columns, then a row per record,
// each checked by the row rules.

#include "imports/input_bytes.h"
#include "imports/record_rows.h"

// Reads the rows of input, which holds content, into checker; a fault of the
// CSV is told where it lies, in the column of its cell once the header has
// named them.
void ReadCsvRecords(InputBytes& input, RowChecker& checker);
