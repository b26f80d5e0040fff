/*
 * Checks imported rows against the files in the current directory and writes them there as one
 * batch. CheckNoneExist only records problems, while SaveImportedRows returns either the saved
 * files or lines explaining the failure. Neither calls the other, so the caller decides whether
 * the check comes first.
 */
#include "company/import_files.h"

#include <fcntl.h>

#include <cstring>

#include "company/data_file.h"
#include "screen/cp437.h"
#include "screen/file_ops.h"

void CheckNoneExist(std::string_view source, std::span<const ImportedRow> rows, CheckedRows& checked) {
  FileHandle dir(Files().OpenDirectory(AT_FDCWD, "."));
  if (!dir.IsOpen()) return;  // the save finds the directory unusable and says so
  std::vector<std::string> names;
  names.reserve(rows.size());
  // One name per row in row order, so found[i] below answers for rows[i].
  for (const ImportedRow& row : rows) names.push_back(row.BaseName + ".KV");
  // One listing of the directory for all rows, not one for each.
  const std::vector<std::optional<std::string>> found = FindNamesIgnoringCase(dir.Fd(), names);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (found[i])
      checked.Add(std::string(source) + ":" + std::to_string(rows[i].Line) + ": file: " + PrintableUtf8(*found[i]) +
                  " exists");
}

ImportedFiles SaveImportedRows(std::string_view source, std::span<const ImportedRow> rows, SaveMode mode,
                               const volatile std::sig_atomic_t* stop) {
  std::vector<SaveRequest> requests;
  std::vector<std::size_t> firstRow;  // of each request
  requests.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Only neighbouring rows are merged, by exact name: A, A, B gives two requests, the first with
    // two periods, and firstRow {0, 2}; A, B, A would give three.
    if (!requests.empty() && requests.back().BaseName == rows[i].BaseName) {
      requests.back().Periods.push_back(rows[i].Record);
      continue;
    }
    requests.push_back({rows[i].BaseName, {rows[i].Record}, mode});
    firstRow.push_back(i);
  }
  BatchSave saved = SaveCompanyFiles(".", requests, stop);
  ImportedFiles told;
  if (saved.Error == Failure::None) {
    told.Saved = std::move(saved.Saved);
    return told;
  }
  if (saved.FailedStep == SaveStep::Interrupted) {
    told.Failure.push_back("interrupted: nothing was imported");
    return told;
  }

  std::string failure;
  // The failed request's index goes through firstRow back to its first row, whose line is told
  // only when above zero.
  if (saved.FailedRequest) {
    const ImportedRow& row = rows[firstRow[*saved.FailedRequest]];
    failure = std::string(source) + (row.Line > 0 ? ":" + std::to_string(row.Line) : "") +
              ": file: " + PrintableUtf8(row.BaseName) + " ";
  }
  failure += SaveStepText(saved.FailedStep);
  if (saved.SystemError != 0) failure += std::string(": ") + std::strerror(saved.SystemError);
  told.Failure.push_back(failure);
  if (!saved.KeptEarlier.empty())
    told.Failure.push_back(PrintableUtf8(rows[firstRow[*saved.FailedRequest]].BaseName) +
                           ": its earlier content is kept in " + PrintableUtf8(saved.KeptEarlier));
  // Files put in place before the failure are listed, so the closing line can refer to them.
  for (const SavedFile& file : saved.Saved)
    told.Failure.push_back(PrintableUtf8(file.Name) + (file.Replaced ? ": already replaced" : ": already created"));
  told.Failure.push_back(saved.Saved.empty() ? "nothing was imported" : "the files above were imported, no others");
  return told;
}
