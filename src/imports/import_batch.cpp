#include "imports/import_batch.h"

#include <utility>
#include <vector>

#include "imports/rows_by_file.h"

ImportBatch ImportRows(std::string_view source, CheckedRows rows, SaveMode mode,
                       const volatile std::sig_atomic_t* stop) {
  ImportBatch batch;
  const ImportTargets targets = FindImportTargets(source, mode, rows);
  const std::vector<ImportedFile> files = GroupRowsByFile(source, targets.OfRow, mode == SaveMode::Add, rows);
  if (stop != nullptr && *stop != 0) {
    batch.Ended = BatchEnd::Interrupted;
  } else if (!rows.Ok()) {
    batch.Ended = BatchEnd::Refused;
  } else {
    batch.Files = SaveImportedFiles(source, rows, files, targets, mode, stop);
    batch.Ended = batch.Files.Failure.Kind == Failure::None          ? BatchEnd::Saved
                  : batch.Files.Failure.Kind == Failure::Interrupted ? BatchEnd::Interrupted
                                                                     : BatchEnd::NotSaved;
  }
  batch.Checked = std::move(rows);
  return batch;
}
