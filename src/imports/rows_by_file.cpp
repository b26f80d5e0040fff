/*
 * Gathers rows by file name into lists of indexes into checked.Rows, so fileOfRow must run
 * parallel to those rows. When the rows are added, a second pass goes through each finished list
 * for repeated periods. Problems are reported to checked but drop nothing: the returned files
 * still hold the rows complained of.
 */
#include "imports/rows_by_file.h"

#include <unordered_map>

#include "platform/cp437.h"
#include "record/periods.h"

std::vector<ImportedFile> GroupRowsByFile(std::string_view source, std::span<const std::string> fileOfRow, bool adding,
                                          CheckedRows& checked) {
  std::vector<ImportedFile> files;
  std::unordered_map<std::string_view, std::size_t> indexOf;
  for (std::size_t row = 0; row < fileOfRow.size(); ++row) {
    // A new name maps to the slot the push_back is about to fill. The keys view fileOfRow's
    // strings, because the names in files move as that vector grows.
    const auto [known, added] = indexOf.try_emplace(fileOfRow[row], files.size());
    if (added) files.push_back({.Name = fileOfRow[row], .Rows = {}});
    ImportedFile& file = files[known->second];
    // Equality, tested before the row goes in, reports a file once, at its first row too many;
    // later rows find the size already past the limit.
    if (file.Rows.size() == MaxPeriods)
      checked.Add(ImportProblem(source, checked.Rows[row].Line, "file",
                                PrintableUtf8(file.Name) + " has more than " + std::to_string(MaxPeriods) +
                                    " rows, the most periods a data file holds"));
    file.Rows.push_back(row);
  }
  if (!adding) return files;
  std::unordered_map<std::string, long> lineOfPeriod;
  for (const ImportedFile& file : files) {
    lineOfPeriod.clear();
    for (const std::size_t index : file.Rows) {
      const ImportedRow& row = checked.Rows[index];
      const std::string_view date = row.Record.DataDate.View();
      const auto [earlier, added] = lineOfPeriod.try_emplace(PeriodKey(date), row.Line);
      if (!added)
        checked.Add(ImportProblem(source, row.Line, "date",
                                  Shown(row.DateWritten.empty() ? Cp437TextToUtf8(date) : row.DateWritten) +
                                      " is the period of line " + std::to_string(earlier->second) +
                                      " again, for the same file"));
    }
  }
  return files;
}
