/*
 * Saves one company and reads its periods by handing the work to the batch save and the data file
 * reader. Both reads go through one helper, which turns the base name into a file name and says
 * how many periods are wanted, and both pass its error on unchanged.
 */
#include "record/company_file.h"

#include <span>

#include "record/batch_save.h"
#include "record/data_file_name.h"
#include "record/data_file_reader.h"

namespace {

// The periods of BASENAME.kv in directory, found as Retrieve finds it.
Result<DataFileRead> ReadBaseName(const std::string& directory, std::string_view baseName, PeriodsRead which) {
  // Checked before the extension goes on, since an empty base name would no longer be empty
  // afterwards.
  if (!UsableBaseName(baseName)) return {.Error = {.Kind = Failure::NotFound, .Where = std::string(baseName)}};
  return DataFileReader().Read(directory, DataFileName(baseName), which);
}

}  // namespace

Status SaveCompanyFile(std::string_view baseName, const CompanyRecord& company) {
  const SaveRequest request{.BaseName = std::string(baseName), .Periods = {company}, .Mode = SaveMode::Add};
  return {.Error = SaveCompanyFiles(".", std::span(&request, 1)).Error};
}

Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName) {
  const Result<DataFileRead> read = ReadBaseName(directory, baseName, PeriodsRead::Current);
  if (!read.Ok()) return {.Error = read.Error};
  // An empty file reads without error, so this test must come before back(), which is undefined on
  // an empty vector.
  if (read.Value.Periods.empty())
    return {.Error = {.Kind = Failure::BadData, .Where = read.Value.Name, .What = "holds no period"}};
  return {.Value = read.Value.Periods.back()};
}

Result<std::vector<CompanyRecord>> ReadCompanyPeriods(const std::string& directory, std::string_view baseName) {
  Result<DataFileRead> read = ReadBaseName(directory, baseName, PeriodsRead::All);
  if (!read.Ok()) return {.Error = read.Error};
  // Moved out, which is why read is not const here: a long file's periods are not copied.
  return {.Value = std::move(read.Value.Periods)};
}
