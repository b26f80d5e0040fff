// The reader of --import on any bytes: it never crashes, it tells at most the
// listed number of problems and each one is printable, and every set of rows
// it accepts is written by --export, in both formats, and read back as the
// same rows, down to the bytes of their data files.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "imports/record_import.h"
#include "platform/cp437.h"
#include "record/company_record.h"
#include "record/record_exchange.h"

namespace {

void CheckReadBack(const CheckedRows& accepted, OutputFormat format) {
  std::ostringstream out;
  RecordWriter writer(out, format);
  for (const ImportedRow& row : accepted.Rows) writer.Add(row.Name, row.Record);
  writer.Finish();
  const CheckedRows again = ReadImport("again", out.str());
  Require(again.Ok(), "what --export writes of accepted rows is accepted");
  Require(again.Rows.size() == accepted.Rows.size(), "every exported row is read back");
  for (std::size_t i = 0; i < accepted.Rows.size() && i < again.Rows.size(); ++i) {
    Require(again.Rows[i].Name == accepted.Rows[i].Name, "a row keeps its file name");
    Require(EncodeRecord(again.Rows[i].Record) == EncodeRecord(accepted.Rows[i].Record),
            "a row gives the same data file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const CheckedRows checked = ReadImport("in", content);
  Require(checked.Problems.size() <= MaxProblemsListed, "no more problems listed than the limit");
  Require(checked.Problems.size() == checked.ProblemCount || checked.Problems.size() == MaxProblemsListed,
          "problems are listed up to the limit and counted beyond it");
  for (const Problem& problem : checked.Problems) {
    Require(problem.Kind == Failure::BadData, "a problem of an input is bad data");
    for (const std::string& text : {problem.Where, problem.What})
      Require(PrintableUtf8(text) == text, "a problem is valid UTF-8 without a control character");
  }
  if (!checked.Ok()) return 0;
  Require(checked.Rows.size() <= MaxImportRows, "no more rows than the limit");
  CheckReadBack(checked, OutputFormat::Csv);
  CheckReadBack(checked, OutputFormat::Json);
  return 0;
}
