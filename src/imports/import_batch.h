#pragma once
// The one sequence every import ends in, whatever its source: checked rows,
// the files they go to in the current directory, one batch save, and what
// happened, as values. What is told of it, and how the run ends, is the
// caller's.

#include <csignal>
#include <string_view>

#include "imports/checked_rows.h"
#include "imports/import_files.h"
#include "record/batch_save.h"

// How an import's batch ended.
enum class BatchEnd {
  Saved,        // every file is in place
  Refused,      // a row or a file had a problem: nothing was written
  Interrupted,  // stopped before the first file was put in place: nothing was written
  NotSaved,     // a file could not be saved; those before it may be in place
};

struct ImportBatch {
  BatchEnd Ended = BatchEnd::Saved;
  // Refused: every problem of the rows and of their files, counted as
  // CheckedRows counts them. Its rows are gone once saved.
  CheckedRows Checked;
  // Saved and NotSaved: what the save did.
  ImportedFiles Files;
};

// Finds the files of rows in the current directory (FindImportTargets),
// groups the rows by file (GroupRowsByFile) and, when neither found a
// problem, saves them all in one batch (SaveImportedFiles): for New only
// new files, for Replace each file's periods are its rows, for Add each row
// is added by the save rule. source names the input in the problems. stop,
// once set, ends the batch at the next point before the first file is put
// in place.
ImportBatch ImportRows(std::string_view source, CheckedRows rows, SaveMode mode,
                       const volatile std::sig_atomic_t* stop = nullptr);

// The same up to the save, which is only checked (CheckImportedFiles): what
// it would do, and nothing written. Its Checked keeps its rows.
ImportBatch CheckImportRows(std::string_view source, CheckedRows rows, SaveMode mode);
