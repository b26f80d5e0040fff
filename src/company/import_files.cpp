#include "company/import_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "company/data_file.h"
#include "screen/cp437.h"

namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return folded;
}

}  // namespace

void CheckNoneExist(std::string_view source, std::span<const ImportedRow> rows, CheckedRows& checked) {
  // One pass over the directory, not one per row: ten thousand rows would
  // otherwise read it ten thousand times.
  std::unordered_map<std::string, std::string> existing;  // folded name: the name on disk
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), &::closedir);
  if (!dir) return;  // the save finds the directory unusable and says so
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() < 4 || name.size() > 11 || Folded(name.substr(name.size() - 3)) != ".KV") continue;
    struct stat info;
    if (::stat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode)) existing.emplace(Folded(name), name);
  }
  for (const ImportedRow& row : rows)
    if (const auto found = existing.find(Folded(row.BaseName) + ".KV"); found != existing.end())
      checked.Add(std::string(source) + ":" + std::to_string(row.Line) + ": file: " + PrintableUtf8(found->second) +
                  " exists");
}

std::vector<std::string> SaveImportedRows(std::string_view source, std::span<const ImportedRow> rows, bool replace) {
  std::vector<SaveRequest> requests;
  requests.reserve(rows.size());
  for (const ImportedRow& row : rows) requests.push_back({row.BaseName, row.Record, replace});
  const BatchSave saved = SaveCompanyFiles(".", requests);
  std::vector<std::string> told;
  if (saved.Error == Failure::None) return told;

  std::string failure;
  if (saved.FailedRequest) {
    const ImportedRow& row = rows[*saved.FailedRequest];
    failure = std::string(source) + ":" + std::to_string(row.Line) + ": file: " + PrintableUtf8(row.BaseName) + " ";
  }
  failure += SaveStepText(saved.FailedStep);
  if (saved.SystemError != 0) failure += std::string(": ") + std::strerror(saved.SystemError);
  told.push_back(failure);
  for (const SavedFile& file : saved.Saved)
    told.push_back(PrintableUtf8(file.Name) + (file.Replaced ? ": already replaced" : ": already created"));
  told.push_back(saved.Saved.empty() ? "nothing was imported" : "the files above were imported, no others");
  return told;
}
