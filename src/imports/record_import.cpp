#include "imports/record_import.h"

#include <optional>
#include <string>

#include "imports/record_csv.h"
#include "imports/record_json.h"
#include "imports/record_rows.h"

CheckedRows ReadImport(std::string_view source, const ByteSource& input) {
  CheckedRows checked;
  RowChecker checker(source, checked);
  InputBytes bytes(input);
  const std::optional<char> first = bytes.FirstContent();
  if (first == '[')
    ReadJsonRecords(bytes, checker);
  else if (first)
    ReadCsvRecords(bytes, checker);
  else if (!bytes.Failed())
    checker.AddProblem(0, "", "holds nothing to import");
  if (const std::string shortfall = bytes.Shortfall(); !shortfall.empty()) checker.AddProblem(0, "", shortfall);
  return checked;
}

CheckedRows ReadImport(std::string_view source, std::string_view content) {
  return ReadImport(source, ContentSource(content));
}
