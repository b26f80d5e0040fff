#pragma once
// Records from JSON: an array of flat objects, one per record, each checked
// by the row rules.

#include "imports/input_bytes.h"
#include "imports/record_rows.h"

// Reads the records of input, whose content begins with '[', into checker,
// taking each as it comes instead of building the whole document.
void ReadJsonRecords(InputBytes& input, RowChecker& checker);
