/*
 * Carries checked rows through finding their files, grouping and one batch save, and sums up the
 * outcome as a BatchEnd. Saving and checking share Run, so a check takes the same path up to the
 * last call.
 */
#include "imports/import_batch.h"

#include <utility>
#include <vector>

#include "imports/rows_by_file.h"

namespace {

ImportBatch Run(std::string_view source, CheckedRows rows, SaveMode mode, const volatile std::sig_atomic_t* stop,
                bool writing) {
  ImportBatch batch;
  const ImportTargets targets = FindImportTargets(source, mode, rows);
  const std::vector<ImportedFile> files = GroupRowsByFile(source, targets.OfRow, mode == SaveMode::Add, rows);
  // Asked only now because the two calls above may add problems to rows. A stop is looked at
  // first, so a stopped run ends as Interrupted even when rows has problems.
  if (stop != nullptr && *stop != 0) {
    batch.Ended = BatchEnd::Interrupted;
  } else if (!rows.Ok()) {
    batch.Ended = BatchEnd::Refused;
  } else {
    batch.Files = writing ? SaveImportedFiles(source, rows, files, targets, mode, stop)
                          : CheckImportedFiles(source, rows, files, targets, mode);
    batch.Ended = batch.Files.Failure.Kind == Failure::None          ? BatchEnd::Saved
                  : batch.Files.Failure.Kind == Failure::Interrupted ? BatchEnd::Interrupted
                                                                     : BatchEnd::NotSaved;
  }
  // Moved last, since targets and files refer to the rows by position until the save is done.
  batch.Checked = std::move(rows);
  return batch;
}

}  // namespace

ImportBatch ImportRows(std::string_view source, CheckedRows rows, SaveMode mode,
                       const volatile std::sig_atomic_t* stop) {
  return Run(source, std::move(rows), mode, stop, /*writing=*/true);
}

ImportBatch CheckImportRows(std::string_view source, CheckedRows rows, SaveMode mode) {
  return Run(source, std::move(rows), mode, nullptr, /*writing=*/false);
}
